// The inputs panel's "watch inputs" box in the main window, through the fake
// sockets: off and disabled until a device is connected, a tick reads the
// inputs and the indicators follow without the status line changing, any
// end of the link unchecks it, the upgrade pauses it, and program.ini sets
// its interval.

#include "FakeController.h"
#include "FakeServices.h"
#include "TestFiles.h"
#include "TestFrames.h"

#include "InputWatch.h"
#include "IoSession.h"
#include "devices/DeviceListView.h"
#include "iopanel/IoControlArea.h"
#include "mainwindow/MainWindow.h"
#include "protocol/DeviceParamRecord.h"
#include "TestSettings.h"
#include "session/ProgramTexts.h"

#include <QAccessible>
#include <QCheckBox>
#include <QtTest>

namespace {

const QByteArray ReadInputs = QByteArray::fromHex("14");

QString spokenName(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

QString spokenDescription(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Description) : QString();
}

} // namespace

class TestWatchInputs : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<FakeServices> FServices;
    std::unique_ptr<MainWindow> FMain;

    FakeClientSocket &tcp() { return *FServices->Tcp; }
    QCheckBox *box() const { return FMain->ioArea()->inputPanel()->watchBox(); }
    bool indicator(int index) const { return FMain->ioArea()->inputPanel()->fGet(index)->state(); }

    // Settings (with program.ini's text when given) and the window.
    void openWindow(const QByteArray &programIni = QByteArray(), bool chinese = false)
    {
        if (!programIni.isNull())
            WriteTestFile(FDir->filePath(QStringLiteral("program.ini")), programIni);
        OpenTestSettings(FDir->path());
        testSession().setChinese(chinese);
        FMain = std::make_unique<MainWindow>(testSession(), *FServices);
        FMain->engine().devices().clear();
        FMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
    }

    // The first tile, read and logged in, connected; the read sequence
    // answered to its end (4 outputs, 4 inputs, 2 PWM, all off).
    void connectDevice()
    {
        ConnectFakeController(*FMain, *FServices);
        tcp().Arrive(QByteArray::fromHex("8a00"));
        tcp().Arrive(QByteArray::fromHex("9400"));
        tcp().Arrive(QByteArray::fromHex("a4" "0a01f4" "0a01f4"));
        QVERIFY(!FMain->engine().ioSession().readSequenceRunning());
        tcp().Sent.clear();
    }

    // Checked by a click, as a user does.
    void checkBox()
    {
        QVERIFY(box()->isEnabled());
        QTest::mouseClick(box(), Qt::LeftButton, {}, QPoint(6, box()->height() / 2));
        QVERIFY(box()->isChecked());
        QVERIFY(FMain->inputWatch().isRunning());
    }

private slots:
    void initTestCase() { installFontSubstitutes(); }

    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        FServices = std::make_unique<FakeServices>();
    }

    void cleanup()
    {
        FMain.reset();
        FServices.reset();
        CloseTestSettings();
        FDir.reset();
    }

    // Unchecked and unusable with no device; a click then changes nothing
    // and sends nothing. Named in the window's language.
    void offAndDisabledWithoutDevice_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("English") << false << QStringLiteral("Watch inputs")
                                 << QStringLiteral("reads the inputs every 1000 ms");
        QTest::newRow("Chinese") << true << QStringLiteral("监视输入") << QStringLiteral("每 1000 毫秒读取一次输入");
    }

    void offAndDisabledWithoutDevice()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, name);
        QFETCH(QString, description);
        openWindow(QByteArray(), chinese);
        QCOMPARE(box()->objectName(), QStringLiteral("chk_WatchInputs"));
        QVERIFY(box()->isVisible());
        QVERIFY(!box()->isChecked());
        QVERIFY(!box()->isEnabled());
        QCOMPARE(box()->text(), name);
        QCOMPARE(spokenName(box()), name);
        QCOMPARE(spokenDescription(box()), description);
        // Inside the inputs panel's title band.
        QVERIFY(FMain->ioArea()->inputPanel()->rect().contains(box()->geometry()));
        QVERIFY(box()->geometry().bottom() < IoPanel::TitleHeight);
        QTest::mouseClick(box(), Qt::LeftButton, {}, QPoint(6, box()->height() / 2));
        QVERIFY(!box()->isChecked());
        QVERIFY(!FMain->inputWatch().isRunning());
    }

    // Connected, the box is usable but still off: nothing is read until
    // the user asks.
    void connectingDoesNotStartIt()
    {
        openWindow();
        connectDevice();
        QVERIFY(box()->isEnabled());
        QVERIFY(!box()->isChecked());
        FMain->inputWatch().tick();
        QVERIFY(tcp().Sent.isEmpty());
    }

    // Each tick reads; the indicators follow the replies; the status line
    // stays as it was through the watch's reads and replies.
    void ticksUpdateIndicators()
    {
        openWindow();
        connectDevice();
        checkBox();
        const QString status = FMain->stateText(0);
        FMain->inputWatch().tick();
        QCOMPARE(tcp().Sent, QList<QByteArray>{ReadInputs});
        tcp().Arrive(QByteArray::fromHex("9404"));
        QVERIFY(indicator(2));
        QVERIFY(!indicator(0));
        FMain->inputWatch().tick();
        QCOMPARE(tcp().Sent.size(), 2);
        tcp().Arrive(QByteArray::fromHex("9409"));
        QVERIFY(indicator(0));
        QVERIFY(!indicator(2));
        QVERIFY(indicator(3));
        QCOMPARE(FMain->stateText(0), status);
        // The user's own action still speaks.
        FMain->switchOutput(1);
        QCOMPARE(FMain->stateText(0), QLatin1Char(' ') + langText("lang_Hint_Sending"));
    }

    // Unchecking stops the reads.
    void uncheckStops()
    {
        openWindow();
        connectDevice();
        checkBox();
        QTest::mouseClick(box(), Qt::LeftButton, {}, QPoint(6, box()->height() / 2));
        QVERIFY(!box()->isChecked());
        QVERIFY(!FMain->inputWatch().isRunning());
        FMain->inputWatch().tick();
        QVERIFY(tcp().Sent.isEmpty());
    }

    // However the link ends, the box is unchecked and disabled; the next
    // connection starts with it off.
    void linkEndUnchecks_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("device closes") << 0;
        QTest::newRow("socket error") << 1;
        QTest::newRow("search") << 2;
        QTest::newRow("other tile clicked") << 3;
    }

    void linkEndUnchecks()
    {
        QFETCH(int, how);
        openWindow();
        connectDevice();
        checkBox();
        switch (how) {
        case 0: tcp().close(); break;
        case 1: tcp().Refuse(); break;
        case 2: FMain->deviceSide()->startSearch(); break;
        case 3: FMain->selectDevice(0); break;
        }
        QVERIFY(!box()->isChecked());
        QVERIFY(!box()->isEnabled());
        QVERIFY(!FMain->inputWatch().isRunning());
        if (how == 3) {
            tcp().AcceptConnection();
            QVERIFY(box()->isEnabled());
            QVERIFY(!box()->isChecked());
        }
        tcp().Sent.clear();
        FMain->inputWatch().tick();
        QVERIFY(tcp().Sent.isEmpty());
    }

    // While the upgrade window is open the watch rests; closed without an
    // upgrade, it reads again.
    void upgradeWindowPauses()
    {
        openWindow();
        connectDevice();
        checkBox();
        bool pausedInside = false;
        int sentInside = -1;
        connect(FMain.get(), &MainWindow::upgradeWindowRequested, this, [&] {
            pausedInside = FMain->inputWatch().isPaused();
            FMain->inputWatch().tick();
            sentInside = int(tcp().Sent.size());
        });
        FMain->upgradeWebPages();
        QVERIFY(pausedInside);
        QCOMPARE(sentInside, 0);
        QVERIFY(!FMain->inputWatch().isPaused());
        QVERIFY(box()->isChecked());
        FMain->inputWatch().tick();
        QCOMPARE(tcp().Sent, QList<QByteArray>{ReadInputs});
    }

    // An upgrade closes the I/O link (the box goes off); a link made while
    // it runs is watched only once the upgrade is over.
    void upgradeRunPauses()
    {
        openWindow();
        connectDevice();
        checkBox();
        QVERIFY(FMain->engine().upload().start(Dev1, QByteArray(1024, 'x')));
        QVERIFY(!box()->isChecked());
        QVERIFY(!FMain->inputWatch().isRunning());
        connectDevice();
        checkBox();
        QVERIFY(FMain->inputWatch().isPaused());
        FMain->inputWatch().tick();
        QVERIFY(tcp().Sent.isEmpty());
        // The upgrade's connection fails: the upgrade is over.
        FServices->WebTcp->Refuse();
        QVERIFY(!FMain->engine().upload().isRunning());
        QVERIFY(!FMain->inputWatch().isPaused());
        FMain->inputWatch().tick();
        QCOMPARE(tcp().Sent, QList<QByteArray>{ReadInputs});
    }

    // The interval comes from program.ini, brought into 250 .. 60000 ms; a
    // missing or broken value gives 1000 ms. The key is never written.
    void intervalFromSettings_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("interval");
        QTest::newRow("missing") << QByteArray() << 1000;
        QTest::newRow("500") << QByteArray("InputWatchMs=500") << 500;
        QTest::newRow("hexadecimal") << QByteArray("InputWatchMs=0x1F4") << 500;
        QTest::newRow("key case") << QByteArray("inputwatchms=2000") << 2000;
        QTest::newRow("too short") << QByteArray("InputWatchMs=100") << 250;
        QTest::newRow("negative") << QByteArray("InputWatchMs=-5") << 250;
        QTest::newRow("too long") << QByteArray("InputWatchMs=600000") << 60000;
        QTest::newRow("not a number") << QByteArray("InputWatchMs=fast") << 1000;
        QTest::newRow("empty") << QByteArray("InputWatchMs=") << 1000;
        QTest::newRow("beyond 32 bits") << QByteArray("InputWatchMs=99999999999") << 1000;
    }

    void intervalFromSettings()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, interval);
        const QByteArray ini = "[System]\r\nLanguage=0\r\n" + line + "\r\nGPIOPort=8899\r\n";
        openWindow(ini);
        QCOMPARE(FMain->inputWatch().interval(), interval);
        QCOMPARE(spokenDescription(box()), QStringLiteral("reads the inputs every %1 ms").arg(interval));
        FMain.reset();
        CloseTestSettings();
        QCOMPARE(ReadTestFile(FDir->filePath(QStringLiteral("program.ini"))), ini);
        OpenTestSettings(FDir->path());
    }
};

QTEST_MAIN(TestWatchInputs)
#include "tst_watchinputs.moc"
