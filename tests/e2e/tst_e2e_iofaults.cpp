// Broken devices on the I/O link and the secrets kept, end to end inside the
// test LAN's txhost: the real main window (offscreen) with its own sockets,
// against the simulators e2e_devices.sh starts in iofaults mode:
//   10.66.0.11  Garbage, streams 4 MB of random bytes on each I/O connection
//               and answers nothing (--garbage-tcp)
//   10.66.0.12  Pusher, 4/4/2, answers, and pushes unasked counts replies
//               FE FF FF FF, FE 20 10 02 and FE 04 04 07 (--push-counts)
//   10.66.0.13  named "<b>x</b>", 6/3/1, password "pump42"
// The traffic window shows all traffic meanwhile. Every wait is bounded.

#include "DeviceSideControls.h"
#include "E2EProcess.h"
#include "E2EWindow.h"
#include "SettingsBandControls.h"
#include "TrafficWindowControls.h"

#include "devices/DeviceListView.h"
#include "iopanel/IoControlArea.h"
#include "mainwindow/MainWindow.h"
#include "TestSettings.h"
#include "protocol/Conversions.h"
#include "session/ProgramTexts.h"
#include "widgets/Controls.h"
#include "windows/TrafficWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

namespace {

const QString Garbage = QStringLiteral("10.66.0.11");
const QString Pusher = QStringLiteral("10.66.0.12");
const QString Marked = QStringLiteral("10.66.0.13");
const QString MarkedName = QStringLiteral("<b>x</b>");
const QString Secret = QStringLiteral("pump42");

constexpr int SearchWaitMs = 15000;
constexpr int ReplyWaitMs = 5000;
constexpr int GarbageWaitMs = 30000;        // 4 MB at about 800 KB a second, and room
constexpr qint64 WorstStallMs = 1000;
constexpr qint64 MemoryGrowthKiB = 32 * 1024;
constexpr int MaxInOut = 24;
constexpr int MaxPwm = 2;

// The window's own timer: its worst gap is the worst stall of the event loop.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_timer.setInterval(10);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { m_worst = qMax(m_worst, m_since.restart()); });
        m_since.start();
        m_timer.start();
    }
    qint64 worst() const { return m_worst; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_worst = 0;
};

} // namespace

class TestE2EIOFaults : public E2EWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void garbageStreamLeavesWindowUsable();
    void unaskedCountsAreRefused();
    void deviceTextsArePlain();
    void passwordNeverWritten();

private:
    void select(const QString &ip);
    // Selects the device and waits for the read sequence to end.
    void connectAndRead(const QString &ip, int outputs, int inputs, int pwms);

    std::unique_ptr<TrafficWindow> m_traffic;
    int m_loginPrompts = 0;
};

void TestE2EIOFaults::initTestCase()
{
    openServices("e2e_devices.sh");
    if (QTest::currentTestFailed())
        return;
    m_main = std::make_unique<MainWindow>(testSession(), *m_services);
    m_main->setLoginPrompt([this] {
        ++m_loginPrompts;
        return std::optional<LoginAnswer>(LoginAnswer{QStringLiteral("admin"), Secret});
    });
    // The traffic window as the application wires it; it lists only while shown.
    m_traffic = std::make_unique<TrafficWindow>();
    connect(m_main.get(), &MainWindow::traffic, m_traffic.get(), &TrafficWindow::addTraffic);
    m_traffic->show();
    showMainWindow();
    if (QTest::currentTestFailed())
        return;

    QTest::mouseClick(searchButton(m_main.get()), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(searchButton(m_main.get())->isEnabled(), SearchWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(list().count(), 3, ReplyWaitMs);
    for (const QString &ip : {Garbage, Pusher, Marked})
        QVERIFY2(tileAt(ip), qPrintable(ip));
}

void TestE2EIOFaults::cleanupTestCase()
{
    m_traffic.reset();
    closeServices();
}

void TestE2EIOFaults::select(const QString &ip)
{
    DeviceTile *tile = tileAt(ip);
    QVERIFY(tile);
    QTest::mouseClick(tile->actionWidget(DeviceTile::Action::Connect), Qt::LeftButton);
}

void TestE2EIOFaults::connectAndRead(const QString &ip, int outputs, int inputs, int pwms)
{
    select(ip);
    QTRY_COMPARE_WITH_TIMEOUT(int(tileAt(ip)->linkState()), 2, ReplyWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->engine().ioSession().readSequenceRunning(), ReplyWaitMs);
    QCOMPARE(ctrl().outCount(), outputs);
    QCOMPARE(ctrl().inCount(), inputs);
    QCOMPARE(ctrl().pwmCount(), pwms);
}

void TestE2EIOFaults::garbageStreamLeavesWindowUsable()
{
    // As in normal use, the developer's traffic window is closed: it would
    // lay out megabytes of hexadecimal text. Its own bound has a test of its own.
    m_traffic->hide();
    const auto reshow = qScopeGuard([this] { m_traffic->show(); });
    QTest::qWait(200);
    const qint64 before = ResidentKiB();
    QVERIFY(before > 0);
    StallMeter stalls;
    select(Garbage);
    QTRY_COMPARE_WITH_TIMEOUT(int(tileAt(Garbage)->linkState()), 2, ReplyWaitMs);
    const auto ended = [this] {
        return FindLine(trace(1), [](const TTraceLine &l) {
                   return l.transport == QLatin1String("sim") && l.meaning.contains(QLatin1String("garbage to"))
                       && l.meaning.contains(QLatin1String("ended after 4000000 bytes"));
               }) >= 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(ended(), GarbageWaitMs);
    // What is still in flight is read, and a pending request runs out.
    QTest::qWait(DeviceUdpLink::ReplyTimeoutMs + 500);
    const qint64 after = ResidentKiB();
    qInfo("garbage: worst stall %lld ms; VmRSS %lld KiB before, %lld KiB after", stalls.worst(), before, after);
    QVERIFY2(stalls.worst() <= WorstStallMs, qPrintable(QStringLiteral("worst stall %1 ms").arg(stalls.worst())));
    QVERIFY2(after - before <= MemoryGrowthKiB, qPrintable(QStringLiteral("VmRSS grew by %1 KiB").arg(after - before)));
    // Whatever the bytes looked like, the panels never took counts a device cannot have.
    QVERIFY2(ctrl().outCount() + ctrl().inCount() <= MaxInOut && ctrl().pwmCount() <= MaxPwm,
             qPrintable(QStringLiteral("%1/%2/%3").arg(ctrl().outCount()).arg(ctrl().inCount()).arg(ctrl().pwmCount())));
    // Every block stops the reply timer, garbage too, so the read sequence
    // that garbage answered is left waiting; the next connection starts anew.

    // Still usable: the next device connects and reads as ever.
    connectAndRead(Pusher, 4, 4, 2);
    QCOMPARE(int(tileAt(Garbage)->linkState()), 0);
}

void TestE2EIOFaults::unaskedCountsAreRefused()
{
    // Pusher answers its reads (4/4/2); its pushes come every 700 ms.
    if (int(tileAt(Pusher)->linkState()) != 2)
        connectAndRead(Pusher, 4, 4, 2);
    const int mark = trace(2).size();
    StallMeter stalls;
    const auto pushed = [&](const char *hex) {
        return FindLine(trace(2), [hex](const TTraceLine &l) { return IsTcp(l, QStringLiteral("out"), QByteArray::fromHex(hex)); },
                        mark) >= 0;
    };
    // Each of the three kinds went out at least once since.
    QTRY_VERIFY_WITH_TIMEOUT(pushed("FEFFFFFF") && pushed("FE201002") && pushed("FE040407"), 4 * ReplyWaitMs);
    QTest::qWait(200);
    // The last push refused, with what it said (inputs, outputs, PWM).
    const auto refused = [](int inputs, int outputs, int pwms) {
        return QLatin1Char(' ') + langText("lang_Hint_IOTCountsRefused").arg(inputs).arg(outputs).arg(pwms);
    };
    const QStringList refusals{refused(255, 255, 255), refused(16, 32, 2), refused(4, 4, 7)};
    QVERIFY2(refusals.contains(status()), qPrintable(status()));
    QCOMPARE(ctrl().outCount(), 4);
    QCOMPARE(ctrl().inCount(), 4);
    QCOMPARE(ctrl().pwmCount(), 2);
    QCOMPARE(ctrl().outputPanel()->itemsCount(), 4);
    QCOMPARE(ctrl().inputPanel()->itemsCount(), 4);
    QCOMPARE(ctrl().pwmPanel()->itemsCount(), 2);
    QVERIFY2(stalls.worst() <= WorstStallMs, qPrintable(QStringLiteral("worst stall %1 ms").arg(stalls.worst())));
    // The link stays up and still works: an output click gets its reply.
    OutputButton *first = ctrl().outputPanel()->fGet(0);
    QVERIFY(first);
    const bool was = first->state();
    QTest::mouseClick(first, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(first->state(), !was, ReplyWaitMs);
}

void TestE2EIOFaults::deviceTextsArePlain()
{
    // The default credentials were refused: selecting asks for the password,
    // and the record read with it brings the name.
    m_loginPrompts = 0;
    select(Marked);
    QTRY_COMPARE_WITH_TIMEOUT(int(tileAt(Marked)->linkState()), 2, ReplyWaitMs);
    QCOMPARE(m_loginPrompts, 1);
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->engine().ioSession().readSequenceRunning(), ReplyWaitMs);
    QCOMPARE(ctrl().outCount(), 6);
    QTRY_COMPARE_WITH_TIMEOUT(bandControl(*m_main, "lbledt_DevName")->text(), MarkedName, ReplyWaitMs);
    DeviceTile *tile = tileAt(Marked);
    QVERIFY(tile);
    QTRY_COMPARE_WITH_TIMEOUT(untilFirstZero(tile->deviceName()), MarkedName, ReplyWaitMs);
    QCOMPARE(tile->nameLabel()->text(), MarkedName);
    QCOMPARE(tile->nameLabel()->textFormat(), Qt::PlainText);
    // Every label that shows a device text shows it as it is.
    for (QLabel *label : m_main->findChildren<QLabel *>()) {
        if (label->text().contains(MarkedName))
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    }
}

void TestE2EIOFaults::passwordNeverWritten()
{
    const QByteArray secret = Secret.toLatin1();
    const QByteArray secretHex = secret.toHex(' ').toUpper();
    const auto holdsSecret = [&](const QByteArray &text) {
        return text.contains(secret) || text.toUpper().contains(secretHex) || text.toUpper().contains(secret.toHex().toUpper());
    };
    // The traffic window saw the logins and the reads that carry the password.
    const QString traffic = trafficLog(*m_traffic)->toPlainText();
    QVERIFY(!traffic.isEmpty());
    QVERIFY2(!holdsSecret(traffic.toUtf8()), "the traffic window shows the password");

    QVERIFY(m_main->close());
    m_main.reset();
    QFile ini(m_appDir.filePath(QString::fromLatin1(SettingsFileName)));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray saved = ini.readAll();
    QVERIFY(saved.contains(MarkedName.toLatin1()));
    QVERIFY2(!holdsSecret(saved), "program.ini holds the password");

    // Nor any trace or output of the simulators.
    const QStringList files = QDir(m_dir).entryList({QStringLiteral("sim*.jsonl"), QStringLiteral("sim*.out")}, QDir::Files);
    QCOMPARE(files.size(), 6);
    for (const QString &name : files) {
        QFile f(m_dir + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(!holdsSecret(f.readAll()), qPrintable(name));
    }
}

QTEST_MAIN(TestE2EIOFaults)
#include "tst_e2e_iofaults.moc"
