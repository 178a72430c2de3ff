// The main window's "Apply settings..." over three selected tiles, through
// the fake UDP endpoint: the dialog writes device after device and its
// result list fills as the devices answer.

#include "BatchSettingsDialogControls.h"
#include "DeviceSideControls.h"
#include "FakeServices.h"
#include "TestFrames.h"

#include "mainwindow/MainWindow.h"
#include "TestSettings.h"
#include "session/ProgramTexts.h"
#include "windows/BatchSettingsDialog.h"

#include <QComboBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The third device, next to the two addresses and MACs that the shared test headers supply. MAC
// and address both differ per device, so a frame or a table row can be tied to one of them.
const QString Dev3 = QStringLiteral("10.66.0.13");
const Bytes6 Mac3{0xD8, 0xB0, 0x4C, 0, 0, 3};
// The two short replies a device can give here. After the first the batch counts the device as
// written. The second, given to a read, ends that device as refused, with no write sent.
const QByteArray AckReply = QByteArray::fromHex("ff01054b");
const QByteArray PasswordReply = QByteArray::fromHex("ff010350");

// Builds the full record a device returns when it is read. The static flag is set so that a change
// to DHCP can be seen to clear it, and gateway and mask differ from the values the tests type in.
QByteArray deviceRecord(const Bytes6 &mac, const QString &name)
{
    DeviceParamRecord r;
    r.ucFlags = DeviceParamRecord::StaticIPFlag;
    r.usLocationURLPort = strToBuf2(QStringLiteral("1900"));
    r.usHTTPServerPort = strToBuf2(QStringLiteral("80"));
    r.ulGatewayIP = strToIpRev(QStringLiteral("10.66.0.1"));
    r.ulSubnetMask = strToIpRev(QStringLiteral("255.255.255.0"));
    strToFixedBuf(r.ucModName, name);
    r.ucUserMAC = mac;
    return r.toBytes();
}

// Takes one column's texts from the top-level rows, in row order, so a test can compare all
// devices at once. An empty tree gives an empty list.
QStringList column(const QTreeWidget *tree, int col)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(col);
    return out;
}

} // namespace

// QtTest runs init() and cleanup() around each test and each data row, so every one starts with a
// new window, the same three devices and no recorded frames.
class TestBatchDialog : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole class, so files written by one test are still there for the
    // next.
    QTemporaryDir FDir;
    // The window is built on a reference to these services and so has to go first. The order of
    // declaration gives the same result, as members are destroyed in reverse.
    std::unique_ptr<FakeServices> FServices;
    std::unique_ptr<MainWindow> FMain;

    FakeUdpEndpoint &udp() { return *FServices->Udp; }
    DeviceListView &list() { return *FMain->deviceSide()->list(); }
    QAction *batchEntry() const { return batchSettingsAction(FMain.get()); }

    // Puts a device straight into the engine's list, with no search and no datagram. Its
    // parameters stay unset until the batch has written to it.
    void addDevice(const QString &name, const QString &address, const Bytes6 &mac)
    {
        DeviceRecord r = FMain->engine().devices().newRecord();
        r.name = name;
        r.address = address;
        r.mac = mac;
        FMain->engine().devices().add(r);
    }

    // Plays a device's reply. The tests check the next frame right after this call without running
    // an event loop, so the reply has to be handled inside Inject.
    void answer(const QByteArray &bytes, const QString &peer)
    {
        udp().Inject(bytes, QHostAddress(peer), ParamPort);
    }

    // Parses the newest recorded frame. With nothing sent, or a frame that fails the check, it
    // returns a default frame; the test for an empty list comes first because last() must not be
    // called on one.
    ParamFrame lastFrame()
    {
        ParamFrame f;
        if (udp().Sent.isEmpty() || parseParamFrame(udp().Sent.last().Bytes, &f) != ParamFrameCheck::Ok)
            return ParamFrame{};
        return f;
    }

    // Selects every tile with Ctrl+A and triggers the menu entry as a user would. Returns null
    // when the entry is disabled or no dialog is found, so callers verify the pointer before using
    // it.
    BatchSettingsDialog *openDialog()
    {
        // The shortcut goes to whatever widget has the focus, so a tile must hold it first.
        list().focusTile(0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        if (!batchEntry()->isEnabled())
            return nullptr;
        batchEntry()->trigger();
        return FMain->findChild<BatchSettingsDialog *>(QStringLiteral("frm_BatchSettings"));
    }

private slots:
    void initTestCase()
    {
        installFontSubstitutes();
        QVERIFY(FDir.isValid());
    }

    void init()
    {
        // The folder outlives the test, so the file is removed before the settings are opened;
        // otherwise one test's settings could reach the next window.
        QFile::remove(FDir.filePath(QStringLiteral("program.ini")));
        OpenTestSettings(FDir.path());
        FServices = std::make_unique<FakeServices>();
        FMain = std::make_unique<MainWindow>(testSession(), *FServices);
        FMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
        addDevice(QStringLiteral("Hall"), Dev1, Mac1);
        addDevice(QStringLiteral("Barn"), Dev2, Mac2);
        addDevice(QStringLiteral("Cellar"), Dev3, Mac3);
        // Drops whatever was sent while the window opened and the devices were added, so the frame
        // counts in the tests start at 0.
        udp().Sent.clear();
    }

    void cleanup()
    {
        FMain.reset();
        FServices.reset();
        CloseTestSettings();
    }

    void entryFollowsTheSelection()
    {
        const QList<QAction *> actions = FMain->findChild<QMenu *>(QStringLiteral("N3"))->actions();
        // indexOf gives -1 for an action that is not in the menu, so a missing batch entry fails
        // this first comparison.
        QVERIFY(actions.indexOf(batchEntry()) > actions.indexOf(FMain->findChild<QAction *>(QStringLiteral("N4"))));
        QVERIFY(actions.indexOf(batchEntry()) < actions.indexOf(FMain->findChild<QAction *>(QStringLiteral("N5"))));
        QCOMPARE(batchEntry()->text(), QStringLiteral("&Apply settings..."));
        QVERIFY(!batchEntry()->isEnabled());
        list().focusTile(1);
        QVERIFY(batchEntry()->isEnabled());
        // A device before the selected one goes: the selection moves up
        // with its tile.
        list().focusTile(2);
        // With Cellar selected at index 2, removing Hall leaves Barn and Cellar. The selection
        // must now name the device at index 1, which is why ids are compared and not positions.
        FMain->engine().devices().remove(0);
        QVERIFY(batchEntry()->isEnabled());
        QCOMPARE(list().selectedIds(), QList<quint64>{FMain->engine().devices().at(1).id});
        list().focusTile(1);
        // This time the selected device itself goes. Barn is still listed, but nothing is
        // selected, so the entry is disabled.
        FMain->engine().devices().remove(1);
        QVERIFY(!batchEntry()->isEnabled());
        // Ctrl+click on a button inside the tile must count as selecting the tile, so the entry
        // comes back.
        QTest::mouseClick(list().tileAt(0)->actionWidget(DeviceTile::Action::Connect), Qt::LeftButton,
                          Qt::ControlModifier, QPoint(2, 2));
        QVERIFY(batchEntry()->isEnabled());
        FMain->engine().devices().clear();
        QVERIFY(!batchEntry()->isEnabled());
    }

    // Three selected, gateway and mask given; the second device has another
    // password.
    void threeDevicesGatewayAndMask()
    {
        BatchSettingsDialog *dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Apply settings to 3 device(s)"));
        QCOMPARE(column(resultsView(*dialog), BatchSettingsDialog::ColName),
                 (QStringList{QStringLiteral("Hall"), QStringLiteral("Barn"), QStringLiteral("Cellar")}));
        QCOMPARE(column(resultsView(*dialog), BatchSettingsDialog::ColMAC),
                 (QStringList{QStringLiteral("D8 B0 4C 00 00 01"), QStringLiteral("D8 B0 4C 00 00 02"),
                              QStringLiteral("D8 B0 4C 00 00 03")}));
        QCOMPARE(column(resultsView(*dialog), BatchSettingsDialog::ColAddress), (QStringList{Dev1, Dev2, Dev3}));
        QCOMPARE(gatewayEdit(*dialog)->placeholderText(), QStringLiteral("empty = unchanged"));
        QCOMPARE(udp().Sent.size(), 0);

        QTest::keyClicks(gatewayEdit(*dialog), QStringLiteral("10.66.0.254"));
        QTest::keyClicks(maskEdit(*dialog), QStringLiteral("255.255.0.0"));
        QTest::mouseClick(startButton(*dialog), Qt::LeftButton);
        QVERIFY(!startButton(*dialog)->isEnabled());
        QVERIFY(stopButton(*dialog)->isEnabled());
        // Each device is read before it is written, because the fields left empty must keep the
        // values it already has.
        QCOMPARE(lastFrame().command, quint8(UdpCmdReadParam));
        QCOMPARE(lastFrame().mac, Mac1);
        QCOMPARE(column(resultsView(*dialog), BatchSettingsDialog::ColResult),
                 (QStringList{QStringLiteral("writing..."), QStringLiteral("waiting"), QStringLiteral("waiting")}));

        answer(deviceRecord(Mac1, QStringLiteral("Hall")), Dev1);
        QCOMPARE(lastFrame().command, quint8(UdpCmdWriteParam));
        // A write frame carries only the first WritePrefixSize bytes of a record. They are laid
        // over the full record so that fromBytes can parse the result and single fields can be
        // checked.
        DeviceParamRecord written = *DeviceParamRecord::fromBytes(deviceRecord(Mac1, QStringLiteral("Hall")));
        QByteArray block = written.toBytes();
        block.replace(0, DeviceParamRecord::WritePrefixSize, lastFrame().payload);
        written = *DeviceParamRecord::fromBytes(block);
        QCOMPARE(ipToStrRev(written.ulGatewayIP), QStringLiteral("10.66.0.254"));
        QCOMPARE(ipToStrRev(written.ulSubnetMask), QStringLiteral("255.255.0.0"));
        // HTTP Port was left empty in the dialog, so the 80 from the device's own record must come
        // through the write.
        QCOMPARE(written.httpPort(), quint16(80));
        answer(AckReply, Dev1);
        QCOMPARE(lastFrame().mac, Mac2);
        // Barn refuses the read itself. The batch goes on to Cellar without sending Barn a write.
        answer(PasswordReply, Dev2);
        QCOMPARE(lastFrame().mac, Mac3);
        answer(deviceRecord(Mac3, QStringLiteral("Cellar")), Dev3);
        answer(AckReply, Dev3);

        QCOMPARE(column(resultsView(*dialog), BatchSettingsDialog::ColResult),
                 (QStringList{QStringLiteral("written"), QStringLiteral("refused: user name or password wrong"),
                              QStringLiteral("written")}));
        QCOMPARE(infoLabel(*dialog)->text(), QStringLiteral("Done: 2 written, 1 not written."));
        QCOMPARE(FMain->stateText(0), QStringLiteral(" Done: 2 written, 1 not written."));
        QVERIFY(startButton(*dialog)->isEnabled());
        QVERIFY(!stopButton(*dialog)->isEnabled());
        // The list holds what the two devices took.
        QCOMPARE(ipToStrRev(FMain->engine().devices().at(0).parameters->ulGatewayIP), QStringLiteral("10.66.0.254"));
        QCOMPARE(ipToStrRev(FMain->engine().devices().at(2).parameters->ulSubnetMask), QStringLiteral("255.255.0.0"));
        // Barn's settings were never received, so its entry still has none.
        QVERIFY(!FMain->engine().devices().at(1).parameters);
        // Two frames each for Hall and Cellar, a read and a write, and one read for Barn: 2 + 1 +
        // 2 = 5.
        QCOMPARE(udp().Sent.size(), 5);
    }

    // Nothing to do, or a field of the wrong form: the dialog says so and
    // sends nothing.
    void refusedBeforeAnyFrame_data()
    {
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("http");
        QTest::addColumn<QString>("info");
        QTest::newRow("nothing filled in") << "" << "" << "Fill in at least one field.";
        QTest::newRow("gateway not an address") << "10.66.0" << "" << "Gateway is not in the right form.";
        // 70000 is above 65535, the highest port number 16 bits can hold.
        QTest::newRow("port out of range") << "" << "70000" << "HTTP Port is not in the right form.";
    }

    void refusedBeforeAnyFrame()
    {
        QFETCH(QString, gateway);
        QFETCH(QString, http);
        QFETCH(QString, info);
        BatchSettingsDialog *dialog = openDialog();
        QVERIFY(dialog);
        // setText puts the text in whole, whereas typed keys would pass through a validator if the
        // field had one.
        gatewayEdit(*dialog)->setText(gateway);
        httpPortEdit(*dialog)->setText(http);
        QTest::mouseClick(startButton(*dialog), Qt::LeftButton);
        QCOMPARE(infoLabel(*dialog)->text(), info);
        QCOMPARE(udp().Sent.size(), 0);
        QVERIFY(!dialog->run().isRunning());
        QVERIFY(startButton(*dialog)->isEnabled());
    }

    // Stop ends the batch after the device in hand; closing while it runs
    // waits for that device too.
    void stopAndClose()
    {
        BatchSettingsDialog *dialog = openDialog();
        QVERIFY(dialog);
        ipTypeBox(*dialog)->setCurrentIndex(BatchSettingsDialog::IPTypeDHCP);
        QTest::mouseClick(startButton(*dialog), Qt::LeftButton);
        // Stop comes while Hall's read is still unanswered. Hall is nevertheless carried through
        // to its write, so a device is not left half done; only Barn and Cellar are cancelled.
        QTest::mouseClick(stopButton(*dialog), Qt::LeftButton);
        QCOMPARE(udp().Sent.size(), 1);
        answer(deviceRecord(Mac1, QStringLiteral("Hall")), Dev1);
        answer(AckReply, Dev1);
        QCOMPARE(column(resultsView(*dialog), BatchSettingsDialog::ColResult),
                 (QStringList{QStringLiteral("written"), QStringLiteral("cancelled"), QStringLiteral("cancelled")}));
        QCOMPARE(udp().Sent.size(), 2);
        QVERIFY(FMain->engine().devices().at(0).parameters);
        // deviceRecord() sets this flag, so a zero here shows that the DHCP choice was written and
        // then stored in the list.
        QCOMPARE(FMain->engine().devices().at(0).parameters->ucFlags & DeviceParamRecord::StaticIPFlag, 0);

        QTest::mouseClick(startButton(*dialog), Qt::LeftButton);
        // The second run has just sent its read, the third frame in all. The close request is held
        // until that device is finished, so the dialog is still visible.
        closeButton(*dialog)->click();
        QVERIFY(dialog->isVisible());
        // Calls the timeout directly instead of waiting for it. The device in hand ends, the held
        // close takes effect and no other device is read, so the count stays at 3.
        FMain->engine().udpLink().replyTimedOut();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(udp().Sent.size(), 3);
    }

    // Every control is named for tests and for a screen reader, and Tab
    // walks fields, buttons and results in that order.
    void namedAndKeyboardUsable()
    {
        BatchSettingsDialog *dialog = openDialog();
        QVERIFY(dialog);
        // The one list gives both the order of the names below and the expected path of the Tab
        // key.
        const QList<QWidget *> order{ipTypeBox(*dialog),   gatewayEdit(*dialog),  maskEdit(*dialog),
                                     httpPortEdit(*dialog), upnpPortEdit(*dialog), deviceTypeEdit(*dialog),
                                     startButton(*dialog),  stopButton(*dialog),   closeButton(*dialog),
                                     resultsView(*dialog)};
        const QStringList names{QStringLiteral("IP Type"),       QStringLiteral("Gateway"), QStringLiteral("SubnetMask"),
                                QStringLiteral("HTTP Port"),     QStringLiteral("UPNP Port"),
                                QStringLiteral("Device ID Type"), QStringLiteral("Start"), QStringLiteral("Stop"),
                                QStringLiteral("Close"),         QStringLiteral("result per device")};
        for (int i = 0; i < order.size(); ++i) {
            QVERIFY2(order.at(i) && !order.at(i)->objectName().isEmpty(), qPrintable(QString::number(i)));
            QCOMPARE(order.at(i)->accessibleName(), names.at(i));
        }
        QCOMPARE(maskEdit(*dialog)->accessibleDescription(), QStringLiteral("empty = unchanged"));
        // Key focus needs an active window; without it focusWidget() may be null or belong to the
        // main window.
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        ipTypeBox(*dialog)->setFocus(Qt::TabFocusReason);
        QList<QWidget *> walked{QApplication::focusWidget()};
        // With the start widget, nine Tabs record ten entries. Stop is skipped, so only nine of
        // the controls are reached, and the tenth entry is wherever Tab leads after the results;
        // it is dropped before comparing.
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget();
        }
        // Stop is disabled before a start: Tab passes it by.
        QList<QWidget *> expected = order;
        expected.removeOne(stopButton(*dialog));
        walked.removeLast();
        QCOMPARE(walked, expected);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestBatchDialog)
#include "tst_batchdialog.moc"
