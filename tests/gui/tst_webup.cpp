// The web page upgrade window: building the image from a folder, the
// transfer in acknowledged blocks over the upgrade's own client socket, and
// the ways it ends as the window shows them; where its controls are.

#include "FakeServices.h"
#include "LayoutChecks.h"
#include "SettingsBandControls.h"
#include "TestFrames.h"
#include "TestFiles.h"
#include "UpgradeDialogControls.h"

#include "session/ProgramTexts.h"
#include "mainwindow/MainWindow.h"
#include "widgets/Controls.h"
#include "widgets/LabeledEdit.h"
#include "TestSettings.h"
#include "webup/UpgradeDialog.h"
#include "webimage/WebImage.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Counts the folder dialogs so a second build can be seen.
class CountingDialogs : public FakeDialogs
{
public:
    // Counts the call and keeps its caption before handing over to FakeDialogs, which supplies the
    // answer. Tests use the count to tell whether a dialog was asked for at all, and the captions
    // to check the text it was asked with.
    QString selectFolder(QWidget *parent, const QString &caption, const QString &start) override
    {
        ++FolderDialogs;
        Captions << caption;
        if (OnSelectFolder)
            OnSelectFolder();
        return FakeDialogs::selectFolder(parent, caption, start);
    }
    int FolderDialogs = 0;
    QStringList Captions;
    std::function<void()> OnSelectFolder;
};

// Puts the counting dialogs in place of the ones FakeServices would hand out. The upgrade window
// gets the same object directly in init(), so whichever way a dialog is reached, its calls and
// messages end up in one place.
class WebUpServices : public FakeServices
{
public:
    Dialogs &getDialogs() override { return Counting; }
    CountingDialogs Counting;
};

// The device's answer to one block: code 0x04 with the number of the block it confirms. The blocks
// themselves go out under code 0x03 with the same kind of number, so a test can answer block n
// with ack(n).
QByteArray ack(int number)
{
    return frame(0x04, number);
}

// The six 0xFF bytes expected as the first and sole thing sent once the connection stands. Blocks
// follow after the device has answered with Ready.
const QByteArray Request(6, char(0xFF));

} // namespace

// Drives the upgrade window against a fake socket and fake dialogs, so no device or network is
// involved. Each test gets a new set of services, main window and upgrade window from init(); the
// upload itself belongs to the main window's engine and is shared by the two windows. A transfer
// test goes through connectUpgrade(), lets the device's frames arrive with Arrive(), and then
// reads what was sent from the socket's Sent list and what the user sees from the window's
// controls. Since these steps act at once, the checks can follow directly without waiting for
// events.
class TestWebUp : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run; the settings in it are opened and closed again around each
    // test.
    QTemporaryDir FDir;
    // The three objects depend on each other in this order: the main window is made with the
    // services, and the upgrade window with the main window's upload and the services' dialogs.
    // They are therefore built from top to bottom and released from bottom to top.
    std::unique_ptr<WebUpServices> FServices;
    std::unique_ptr<MainWindow> FMain;
    std::unique_ptr<UpgradeDialog> FWebUp;

    // Looked up through FServices at each call and not kept, because init() replaces the services,
    // and with them the socket, before each test.
    FakeClientSocket *tcp() const { return FServices->WebTcp; }
    CountingDialogs &dialogs() const { return FServices->Counting; }
    QString info() const { return infoLabel(*FWebUp)->text(); }

    // Upgrade button pressed with Image ready, the device accepts the
    // connection; the request is checked and the sent frames cleared.
    void connectUpgrade(const QByteArray &Image)
    {
        // Sets the image directly, which skips the folder dialog and the build. An empty image is
        // allowed here: noImage() relies on the connection being made without one.
        FWebUp->setWebImage(Image);
        // The path has to be filled in although nothing is read from it here: with an empty one
        // the button shows a message and opens no connection, as emptyPathMessage() checks.
        folderEdit(*FWebUp)->setText(QStringLiteral("/srv/pages"));
        addressEdit(*FWebUp)->setText(QStringLiteral("10.66.0.11"));
        uploadButton(*FWebUp)->click();
        QVERIFY(FMain->engine().upload().isRunning());
        // The count starts at zero with new services, so this helper can be used once in a test. A
        // second call would see two opens and stop here.
        QCOMPARE(tcp()->Opens, 1);
        QCOMPARE(tcp()->host(), QStringLiteral("10.66.0.11"));
        QCOMPARE(tcp()->port(), quint16(1902));
        QCOMPARE(info(), QStringLiteral("Connecting..."));
        // While the connection is still being made the button stays enabled; it is disabled from
        // the moment the device accepts until the upgrade ends.
        QVERIFY(uploadButton(*FWebUp)->isEnabled());

        tcp()->AcceptConnection();
        QCOMPARE(info(), QStringLiteral("Connect"));
        QVERIFY(!uploadButton(*FWebUp)->isEnabled());
        QCOMPARE(tcp()->Sent, QList<QByteArray>{Request});
        // The reply timer already runs for the request, so a device that accepts the connection
        // and then stays silent is covered by the time-out as well.
        QVERIFY(FMain->engine().upload().replyTimerActive());
        // The tests count and index the sent frames from here on, so the request must not be among
        // them: block 0 becomes the first entry.
        tcp()->Sent.clear();
    }

    // The state the window returns to when an upgrade is over, whether it succeeded or failed. The
    // status text is not part of it, since it differs by how the upgrade ended and each test
    // compares it for itself.
    void verifyIdle()
    {
        QVERIFY(!FMain->engine().upload().isRunning());
        QVERIFY(uploadButton(*FWebUp)->isEnabled());
        QCOMPARE(progressBar(*FWebUp)->value(), 0);
    }

private slots:
    // Runs once before the first window is made. The fonts have to be settled by then, because the
    // geometry and text tests measure widgets in them.
    void initTestCase()
    {
        installFontSubstitutes();
        QVERIFY(FDir.isValid());
    }

    void init()
    {
        // The settings come first, because testSession() is handed to both windows right after and
        // must find them open.
        OpenTestSettings(FDir.path());
        FServices = std::make_unique<WebUpServices>();
        FMain = std::make_unique<MainWindow>(testSession(), *FServices);
        FWebUp = std::make_unique<UpgradeDialog>(testSession(), FMain->engine().upload(), FServices->Counting);
        // As the application wires them.
        connect(FMain.get(), &MainWindow::upgradeWindowRequested, FWebUp.get(),
                [this](const std::optional<QString> &address) { FWebUp->showFor(address); });
    }

    // The windows go before what they were built from: first the upgrade window, then the main
    // window whose engine owns the upload, then the services with the socket and dialogs. The
    // settings are closed last, when no window is left that could still write to them.
    void cleanup()
    {
        FWebUp.reset();
        FMain.reset();
        FServices.reset();
        CloseTestSettings();
    }

    // Ready, then each block after the acknowledgement of the one before;
    // the acknowledgement of the last block finishes.
    void blockSequence_data()
    {
        // The lengths are those of the data after the four header bytes. The progress is the share
        // of the image sent so far, cut to a whole number: 512 of 1000 bytes gives 51. An empty
        // progress list means it is not compared.
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("lengths");
        QTest::addColumn<QList<int>>("progress");
        QTest::newRow("1000 bytes") << 1000 << QList<int>{512, 488} << QList<int>{51, 100};
        // A block shorter than 512 bytes marks the end. An image of exactly 2 x 512 bytes has no
        // such block of its own, so an empty block 2 follows, and the upgrade is finished when
        // that one is acknowledged.
        QTest::newRow("1024 bytes, empty last block") << 1024 << QList<int>{512, 512, 0} << QList<int>{50, 100, 100};
        QTest::newRow("one byte") << 1 << QList<int>{1} << QList<int>{100};
        // 260 full blocks make 133120 bytes, the largest size allowed. As this is a multiple of
        // 512 too, the empty block 260 closes it.
        QTest::newRow("largest image") << int(WebImageMaxSize) << QList<int>(260, 512) + QList<int>{0}
                                       << QList<int>();
    }

    void blockSequence()
    {
        QFETCH(int, size);
        QFETCH(QList<int>, lengths);
        QFETCH(QList<int>, progress);
        const QByteArray image = pattern(size);
        connectUpgrade(image);

        QByteArray received;
        tcp()->Arrive(Ready);
        for (int n = 0; n < lengths.size(); ++n) {
            // Exactly one block may be waiting: more would mean the upload ran ahead of the
            // acknowledgements, none that it stalled. Taking it out leaves the list empty for the
            // next round.
            QCOMPARE(tcp()->Sent.size(), 1);
            const QByteArray block = tcp()->Sent.takeFirst();
            QCOMPARE(block.left(4), frame(0x03, n));
            QCOMPARE(block.size(), 4 + lengths.at(n));
            // The data is joined up without the headers, so that the comparison with the image
            // after the loop finds lost, repeated or swapped parts that correct lengths alone
            // would not show.
            received += block.mid(4);
            if (!progress.isEmpty())
                QCOMPARE(progressBar(*FWebUp)->value(), progress.at(n));
            // Checked before the acknowledgement arrives, so it holds for the last block too:
            // having sent everything is not the end, the device's confirmation is.
            QVERIFY(FMain->engine().upload().isRunning());
            QVERIFY(!uploadButton(*FWebUp)->isEnabled());
            QVERIFY(FMain->engine().upload().replyTimerActive());
            tcp()->Arrive(ack(n));
        }
        QCOMPARE(received, image);
        QVERIFY(tcp()->Sent.isEmpty());
        verifyIdle();
        QCOMPARE(info(), QStringLiteral("Upgrade is complete."));
        // The connection is left open.
        QVERIFY(tcp()->isConnected());
        QVERIFY(!FMain->engine().upload().replyTimerActive());
    }

    // The next block is the acknowledged number plus one, whatever was sent.
    void acknowledgementNumber_data()
    {
        // The image has blocks 0 to 5. Acknowledging 5 or anything above leaves no block to send
        // and counts as finished; a lower number moves the transfer to the block after it,
        // forwards or backwards.
        QTest::addColumn<int>("acked");
        QTest::addColumn<int>("next"); // -1: finished
        QTest::newRow("ack of block 3 after block 0") << 3 << 4;
        QTest::newRow("ack of block 0 again") << 0 << 1;
        QTest::newRow("ack of the last block early") << 5 << -1;
        QTest::newRow("ack beyond the image") << 40 << -1;
        // The number is 16 bits wide, so 65535 plus one is 0 and the transfer starts again at the
        // first block. Without the wrap it would be 65536, beyond the image, and would count as
        // complete.
        QTest::newRow("ack 65535 wraps to block 0") << 0xFFFF << 0;
    }

    void acknowledgementNumber()
    {
        QFETCH(int, acked);
        QFETCH(int, next);
        const QByteArray image = pattern(3000); // blocks 0 to 4 full, block 5 with 440 bytes
        connectUpgrade(image);
        tcp()->Arrive(Ready);
        // Taking block 0 out empties the list, so whatever is in it later was caused by the
        // acknowledgement under test.
        QCOMPARE(tcp()->Sent.takeFirst().left(4), frame(0x03, 0));

        tcp()->Arrive(ack(acked));
        if (next < 0) {
            QVERIFY(tcp()->Sent.isEmpty());
            verifyIdle();
            QCOMPARE(info(), QStringLiteral("Upgrade is complete."));
            return;
        }
        QCOMPARE(tcp()->Sent.size(), 1);
        const QByteArray block = tcp()->Sent.takeFirst();
        QCOMPARE(block.left(4), frame(0x03, next));
        // The data must come from the place that belongs to the number: block 4 starts at byte
        // 2048. The progress follows that place as well and can go down: 100 * 2560 / 3000 is 85
        // for block 4, while a return to block 0 gives 17.
        QCOMPARE(block.mid(4), image.mid(512 * next, 512));
        QCOMPARE(progressBar(*FWebUp)->value(), 100 * (512 * next + 512) / 3000);
        QVERIFY(FMain->engine().upload().isRunning());
    }

    // Only a read that is exactly one of the two device frames counts;
    // anything else leaves the time-out running, which then ends it.
    void otherBlocksIgnoredThenTimeOut_data()
    {
        // Each read is judged by itself. The two halves of an acknowledgement are not put
        // together, and a correct one with a fifth byte behind it is not cut down to its first
        // four.
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::newRow("ack split over two reads") << QList<QByteArray>{ack(0).left(2), ack(0).mid(2)};
        QTest::newRow("ack glued to more bytes") << QList<QByteArray>{ack(0) + QByteArray(1, char(0xAA))};
        QTest::newRow("I/O reply") << QList<QByteArray>{QByteArray::fromHex("8a01")};
        QTest::newRow("ack with another code") << QList<QByteArray>{frame(0x05, 0)};
    }

    void otherBlocksIgnoredThenTimeOut()
    {
        QFETCH(QList<QByteArray>, reads);
        connectUpgrade(pattern(1000));
        tcp()->Arrive(Ready);
        // Drops block 0, which went out on Ready, so that an empty list afterwards means none of
        // the reads brought out another block.
        tcp()->Sent.clear();
        for (const QByteArray &r : reads)
            tcp()->Arrive(r);
        QVERIFY(tcp()->Sent.isEmpty());
        QVERIFY(FMain->engine().upload().replyTimerActive());
        // Still the 51 percent of block 0: the ignored reads moved nothing.
        QCOMPARE(progressBar(*FWebUp)->value(), 51);

        // The closes are compared with the count at this point, so that a close made while
        // connecting would not matter; the time-out has to add exactly one.
        const int closes = tcp()->Closes;
        // Called directly instead of waiting for the timer, which keeps the test quick. The checks
        // before have shown that the timer was running.
        FMain->engine().upload().replyTimedOut();
        QCOMPARE(tcp()->Closes, closes + 1);
        QVERIFY(!tcp()->isConnected());
        QVERIFY(!FMain->engine().upload().isRunning());
        QVERIFY(uploadButton(*FWebUp)->isEnabled());
        QVERIFY(!FMain->engine().upload().replyTimerActive());
        // The upgrade failed, and the window says so and why.
        QCOMPARE(info(), QStringLiteral("Upgrade failed: the device did not answer in time (0 of 1000 bytes confirmed)."));
    }

    // Without an image nothing goes out and the window is idle again,
    // without a text; a stray acknowledgement is no completed upgrade.
    void noImage_data()
    {
        // Both replies must end the same way. The acknowledgement is the trickier one: block 0 of
        // an empty image looks like the last block, yet it must not bring up the text of a
        // completed upgrade.
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("ready") << Ready;
        QTest::newRow("ack of block 0") << ack(0);
    }

    void noImage()
    {
        QFETCH(QByteArray, reply);
        connectUpgrade(QByteArray());
        // A value other than zero is put in first, since verifyIdle() expects 0 and would
        // otherwise pass on a bar that had never been touched.
        progressBar(*FWebUp)->setValue(30);
        tcp()->Arrive(reply);
        QVERIFY(tcp()->Sent.isEmpty());
        verifyIdle();
        // The text from the accepted connection is still there, so neither success nor failure has
        // been reported.
        QCOMPARE(info(), QStringLiteral("Connect"));
        QVERIFY(!FMain->engine().upload().replyTimerActive());
    }

    // A connection that cannot be made ends the upgrade, and says so.
    void connectionFails()
    {
        // No image is set: the upgrade connects regardless, because the image matters only once
        // the device says it is ready. The address is the one the window came up with.
        folderEdit(*FWebUp)->setText(QStringLiteral("/srv/pages"));
        uploadButton(*FWebUp)->click();
        QVERIFY(FMain->engine().upload().isRunning());
        tcp()->Refuse();
        QCOMPARE(info(), QStringLiteral("Upgrade failed: the device could not be reached."));
        verifyIdle();
        QVERIFY(tcp()->Sent.isEmpty());
    }

    // A link lost mid-transfer: the window says the upgrade failed and how
    // far it got.
    void linkLostSaysWhy()
    {
        connectUpgrade(pattern(3000));
        tcp()->Arrive(Ready);
        // Confirms block 0, after which block 1 is sent. The failure text counts the confirmed 512
        // bytes and not the 1024 sent.
        tcp()->Arrive(ack(0));
        tcp()->close();
        QCOMPARE(info(), QStringLiteral("Upgrade failed: the connection was lost after the device confirmed 512 of 3000 bytes."));
        verifyIdle();
    }

    // The longest status texts show whole, in both languages: the size of
    // a ready image, and a failure with its reason.
    void infoTextsFit_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("kind");
        for (const bool chinese : {false, true}) {
            const char *lang = chinese ? "Chinese" : "English";
            QTest::newRow(qPrintable(QStringLiteral("%1 image size").arg(QLatin1String(lang)))) << chinese << "size";
            QTest::newRow(qPrintable(QStringLiteral("%1 link lost").arg(QLatin1String(lang)))) << chinese << "lost";
            QTest::newRow(qPrintable(QStringLiteral("%1 no reply").arg(QLatin1String(lang)))) << chinese << "timeout";
        }
    }

    void infoTextsFit()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, kind);
        testSession().setChinese(chinese);
        // The session is shared by all tests, and a failed check leaves the function early. The
        // guard puts English back in either case, so later tests compare against the texts they
        // expect.
        const auto restore = qScopeGuard([] { testSession().setChinese(false); });
        // The largest size has six digits and is used for both numbers, confirmed and total, so
        // the texts are as long as these numbers can make them.
        const QString big = QString::number(WebImageMaxSize);
        QString text;
        if (kind == QLatin1String("size"))
            text = langText("lang_Hint_CanUpgrade") + big;
        else
            text = langText("lang_Hint_UpgradeFailed")
                       .arg(langText(kind == QLatin1String("lost") ? "lang_Hint_UpgradeLinkLost" : "lang_Hint_UpgradeNoReply")
                                .arg(big, big));
        QLabel *label = infoLabel(*FWebUp);
        label->setText(text);
        QVERIFY(FWebUp->rect().contains(label->geometry()));
        QVERIFY(!label->geometry().intersects(progressBar(*FWebUp)->geometry()));
        // Measures the wrapped text at the label's own width with plenty of height, 1000 pixels,
        // to learn how much it really needs. The width is compared as well, because a single word
        // too long to wrap would stick out at the side while the height still fitted.
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1000),
                                                               Qt::TextWordWrap | Qt::AlignLeft, text);
        QVERIFY2(needed.height() <= label->height() && needed.width() <= label->width(), qPrintable(text));
    }

    // Each control where the window was designed to have it; the edits'
    // captions (named "edit:caption" here) left of the address and above
    // the path.
    void geometry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("lbledt_IP") << "lbledt_IP" << QRect(94, 26, 121, 21);
        QTest::newRow("lbledt_IP caption") << "lbledt_IP:caption" << QRect(31, 30, 60, 13);
        QTest::newRow("lbledt_Path") << "lbledt_Path" << QRect(46, 76, 169, 21);
        QTest::newRow("lbledt_Path caption") << "lbledt_Path:caption" << QRect(46, 60, 158, 13);
        QTest::newRow("btn_path") << "btn_path" << QRect(221, 74, 34, 25);
        QTest::newRow("btn_Up") << "btn_Up" << QRect(261, 74, 75, 25);
        // The status line ends at 103 + 36 = 139, just above the progress bar at 140. The bar in
        // turn reaches down to 159 over the full 382 pixels, which is the size of the window.
        QTest::newRow("lbl_Info") << "lbl_Info" << QRect(46, 103, 328, 36);
        QTest::newRow("pb_WebUp") << "pb_WebUp" << QRect(0, 140, 382, 19);
    }

    void geometry()
    {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        // The positions are read once the window is on screen, when its layout has been applied.
        FWebUp->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWebUp.get()));
        QCOMPARE(FWebUp->size(), QSize(382, 159));
        // Equal minimum and maximum sizes mean the window cannot be resized, so fixed positions
        // are enough.
        QCOMPARE(FWebUp->minimumSize(), FWebUp->maximumSize());
        // Takes the part before the colon, and the whole name where there is none. For a button or
        // label the search for an edit then finds nothing and the widget is looked up by its own
        // name. A caption whose edit is not found ends up without a widget and fails the check
        // below.
        const QString editName = name.section(QLatin1Char(':'), 0, 0);
        auto *edit = FWebUp->findChild<LabeledEdit *>(editName);
        QWidget *widget = name.endsWith(QLatin1String(":caption")) && edit ? edit->editLabel()
                                                                            : FWebUp->findChild<QWidget *>(name);
        QVERIFY(widget);
        // A caption's width is its text's in the font.
        const int slack = name.endsWith(QLatin1String(":caption")) ? 4 : 0;
        QVERIFY2(NearRect(widget->geometry(), rect, slack), qPrintable(RectText(widget->geometry())));
    }

    // The captions and buttons show their texts whole in both languages, the
    // address caption ending just before its edit.
    void textsFit_data()
    {
        AddLanguageRows();
    }

    void textsFit()
    {
        QFETCH(bool, chinese);
        testSession().setChinese(chinese);
        const auto restore = qScopeGuard([] { testSession().setChinese(false); });
        // A window of its own, made after the language was set, as the one from init() was made
        // before that.
        UpgradeDialog dialog(testSession(), FMain->engine().upload(), FServices->Counting);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(uploadButton(dialog)->text(), chinese ? QStringLiteral("升级") : QStringLiteral("Upgrade"));
        QCOMPARE(ClippedTexts(&dialog), QStringList());
        const QRect address = addressEdit(dialog)->geometry();
        const QRect caption = addressEdit(dialog)->editLabel()->geometry();
        // QRect::right() is the last pixel inside, so the 1 leads to the first one outside and the
        // 3 is the gap. With the positions in geometry_data() the caption's last pixel is 31 + 60
        // - 1 = 90, and 90 + 1 + 3 gives the edit's left side, 94. The same holds downwards for
        // the folder caption: 72 + 1 + 3 is 76.
        QCOMPARE(caption.right() + 1 + 3, address.left());
        QCOMPARE(caption.center().y(), address.center().y());
        QCOMPARE(folderEdit(dialog)->editLabel()->geometry().bottom() + 1 + 3, folderEdit(dialog)->y());
    }

    // An empty address is refused with a text instead of a connection
    // that can only fail.
    void emptyHostRefused_data()
    {
        // Blanks count as empty, so the address must be trimmed before it is judged.
        QTest::addColumn<QString>("host");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
    }

    void emptyHostRefused()
    {
        QFETCH(QString, host);
        // Image and folder are both in place, which leaves the address as the sole reason to
        // refuse.
        FWebUp->setWebImage(pattern(100));
        folderEdit(*FWebUp)->setText(QStringLiteral("/srv/pages"));
        addressEdit(*FWebUp)->setText(host);
        uploadButton(*FWebUp)->click();
        QCOMPARE(info(), QStringLiteral("Please enter the target IP first!"));
        QCOMPARE(tcp()->Opens, 0);
        QVERIFY(!FMain->engine().upload().isRunning());
        QVERIFY(uploadButton(*FWebUp)->isEnabled());
        // This refusal appears in the status line alone. An empty folder path, in contrast, is
        // reported in a message box.
        QVERIFY(dialogs().Messages.isEmpty());
    }

    void emptyPathMessage()
    {
        FWebUp->setWebImage(pattern(100));
        uploadButton(*FWebUp)->click();
        QCOMPARE(dialogs().Messages, QStringList{QStringLiteral("Please select a webpage folder path！")});
        QCOMPARE(tcp()->Opens, 0);
        QVERIFY(!FMain->engine().upload().isRunning());
    }

    // The image sent is the one ready when the device said ready, even when
    // another folder is built while it goes out.
    void buildDuringTransferKeepsSentImage()
    {
        const QByteArray first = pattern(1000);
        connectUpgrade(first);
        tcp()->Arrive(Ready);
        // The new image has the same 1000 bytes, so lengths and progress would look right with
        // either one; the content of block 1 tells them apart.
        FWebUp->setWebImage(QByteArray(1000, 'x'));
        tcp()->Arrive(ack(0));
        // Sent was not emptied after Ready, so entry 0 is block 0 and entry 1 is block 1. Behind
        // its four header bytes it must hold the last 488 bytes of the first image.
        QCOMPARE(tcp()->Sent.at(1).mid(4), first.mid(512));
    }

    // The single-file example: 12 name bytes, 100 data bytes, 136 in all.
    void buildFromFolder()
    {
        QTemporaryDir pages;
        WriteTestFile(pages.filePath(QStringLiteral("index.html")), pattern(100));
        dialogs().FolderAnswer = pages.path();
        folderButton(*FWebUp)->click();

        QCOMPARE(dialogs().Captions, QStringList{QStringLiteral("Please select a webpage folder path！")});
        QCOMPARE(folderEdit(*FWebUp)->text(), pages.path());
        QCOMPARE(FWebUp->webImageSize(), qint64(136));
        const QByteArray image = FWebUp->webImage();
        QCOMPARE(image.size(), 136);
        // The name is stored with a leading slash and a closing zero byte: 11 characters and the
        // zero make 12, which is why the length is given here. It starts at byte 4, and the file's
        // data follows at 4 + 12 = 16.
        QCOMPARE(image.mid(4, 12), QByteArray("/index.html", 12));
        QCOMPARE(image.mid(16, 100), pattern(100));
        QCOMPARE(info(), QStringLiteral("Finished processing, can begin to upgrade... The file size: 136"));
        QVERIFY(dialogs().Messages.isEmpty());
        QVERIFY(folderButton(*FWebUp)->isEnabled());
        QVERIFY(!FWebUp->building());
    }

    // Every failed build keeps the image that was ready.
    void failedBuildKeepsImage_data()
    {
        QTest::addColumn<QString>("kind");
        // Failures with a text here are told in the status line without a box. For the others the
        // box must name the file or folder at fault, and the status line repeats the box's text.
        QTest::addColumn<QString>("text"); // status text; empty: the message box's
        QTest::newRow("dialog cancelled") << "cancel" << "Please select a webpage folder path！";
        QTest::newRow("too large") << "oversize" << "The file cannot be greater than 133120 bytes!";
        QTest::newRow("empty folder") << "empty" << "";
        QTest::newRow("name that cannot be stored") << "badname" << "";
        QTest::newRow("file that cannot be read") << "fifo" << "";
    }

    void failedBuildKeepsImage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        // A good build first, through the same button, so that there is an image of 136 bytes that
        // a failed build could damage.
        QTemporaryDir good;
        WriteTestFile(good.filePath(QStringLiteral("index.html")), pattern(100));
        dialogs().FolderAnswer = good.path();
        folderButton(*FWebUp)->click();
        const QByteArray before = FWebUp->webImage();
        QCOMPARE(before.size(), 136);

        QTemporaryDir bad;
        QString culprit = bad.path();
        if (kind == QLatin1String("oversize")) {
            // The file's data alone takes up the whole allowed size, so the image goes over the
            // limit as soon as the name is added.
            WriteTestFile(bad.filePath(QStringLiteral("big.bin")), QByteArray(WebImageMaxSize, 'b'));
        } else if (kind == QLatin1String("badname")) {
            culprit = bad.filePath(QStringLiteral("页.html"));
            WriteTestFile(culprit, "x");
        } else if (kind == QLatin1String("fifo")) {
            // A named pipe has an ordinary name but is not a regular file. Nobody writes to it, so
            // a build that simply opened it and waited for data would hang here.
            culprit = bad.filePath(QStringLiteral("pipe"));
            QCOMPARE(::mkfifo(QFile::encodeName(culprit).constData(), 0600), 0);
        }
        // An empty answer stands for a cancelled dialog. The empty folder needs no preparation,
        // and its own path is the culprit the message has to name.
        dialogs().FolderAnswer = kind == QLatin1String("cancel") ? QString() : bad.path();
        folderButton(*FWebUp)->click();

        QCOMPARE(FWebUp->webImage(), before);
        QCOMPARE(FWebUp->webImageSize(), qint64(136));
        QVERIFY(folderButton(*FWebUp)->isEnabled());
        if (text.isEmpty()) {
            QCOMPARE(dialogs().Messages.size(), 1);
            QVERIFY2(dialogs().Messages.first().contains(culprit), qPrintable(dialogs().Messages.first()));
            QCOMPARE(info(), dialogs().Messages.first());
        } else {
            QVERIFY(dialogs().Messages.isEmpty());
            QCOMPARE(info(), text);
        }

        // The kept image is the one an upgrade sends.
        connectUpgrade(FWebUp->webImage());
        tcp()->Arrive(Ready);
        // 136 bytes fit into one block, so the first frame carries the whole image behind its
        // header.
        QCOMPARE(tcp()->Sent.first().mid(4), before);
    }

    // The walk lets events through: the window repaints, and a click that
    // arrives meanwhile starts no second build.
    void noSecondBuildWhileBuilding()
    {
        QTemporaryDir pages;
        // Five folders with one file each, d0/f0.txt to d4/f4.txt; arg() replaces both places of
        // %1. The sizes from 10 to 14 bytes keep the files distinct.
        for (int i = 0; i < 5; ++i)
            WriteTestFile(pages.filePath(QStringLiteral("d%1/f%1.txt").arg(i)), pattern(10 + i));
        dialogs().FolderAnswer = pages.path();

        bool ran = false;
        bool buttonEnabled = true;
        bool building = false;
        QString shown;
        // With a delay of 0 this runs as soon as events are processed, which happens inside the
        // click below while the folders are walked. It notes the state at that moment and then
        // asks for another build directly, past the disabled button, so the window's own check has
        // to refuse it.
        QTimer::singleShot(0, FWebUp.get(), [&] {
            ran = true;
            buttonEnabled = folderButton(*FWebUp)->isEnabled();
            building = FWebUp->building();
            shown = info();
            FWebUp->chooseWebFolder();
        });
        folderButton(*FWebUp)->click();

        QVERIFY(ran);
        QVERIFY(!buttonEnabled);
        QVERIFY(building);
        QCOMPARE(shown, QStringLiteral("Searching file..."));
        QCOMPARE(dialogs().FolderDialogs, 1);
        QVERIFY(folderButton(*FWebUp)->isEnabled());
        QVERIFY(!FWebUp->building());
        // The attempt in between must not have disturbed the first build: its image equals one
        // made from the same folder in a single go.
        QCOMPARE(FWebUp->webImage(), makeWebImage(pages.path()).webImage);
    }

    // The main window's button opens the window for the current tile, whose
    // address may be empty: a remote device added with an empty text.
    void mainButtonTakesCurrentTileAddress()
    {
        dialogs().InputAnswer = QString();
        FMain->deviceSide()->addRemoteDevice();
        QCOMPARE(FMain->deviceSide()->list()->count(), 1);
        addressEdit(*FWebUp)->setText(QStringLiteral("192.168.0.77"));
        // Starts with a text that no device has. If the timer's function did not run, the
        // comparison with the empty address would fail instead of passing by accident.
        QString seen = QStringLiteral("unchanged");
        // The window is modal and the click returns only when it closes, so the timer is set
        // beforehand: it reads the address from the open window and then closes it.
        QTimer::singleShot(0, FWebUp.get(), [&] {
            seen = addressEdit(*FWebUp)->text();
            FWebUp->reject();
        });
        bandControl<QPushButton>(*FMain, "btn_WebUp")->click();
        QCOMPARE(seen, QString());
    }

    void showForAddress_data()
    {
        // An optional tells an empty address from no device at all: the first replaces the text in
        // the edit, the second leaves it alone.
        QTest::addColumn<std::optional<QString>>("ip");
        QTest::addColumn<QString>("shown");
        QTest::newRow("current device") << std::optional<QString>(QStringLiteral("10.66.0.12")) << "10.66.0.12";
        // A remote tile added with an empty text: its empty address is shown,
        // not the one before.
        QTest::newRow("current device without address") << std::optional<QString>(QString()) << "";
        QTest::newRow("no device keeps the last text") << std::optional<QString>() << "192.168.0.77";
    }

    void showForAddress()
    {
        QFETCH(std::optional<QString>, ip);
        QFETCH(QString, shown);
        addressEdit(*FWebUp)->setText(QStringLiteral("192.168.0.77"));
        QString seen;
        // Also shows that the timer's function ran, which an empty expected address could not
        // prove by itself.
        bool modal = false;
        QTimer::singleShot(0, FWebUp.get(), [&] {
            seen = addressEdit(*FWebUp)->text();
            modal = FWebUp->isModal() && FWebUp->isVisible();
            FWebUp->reject();
        });
        FWebUp->showFor(ip);
        QCOMPARE(seen, shown);
        QVERIFY(modal);
    }
};

QTEST_MAIN(TestWebUp)
#include "tst_webup.moc"
