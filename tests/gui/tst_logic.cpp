// The logic behind the main window: search, datagrams, basic settings,
// remote devices, tile actions, the TCP link and the I/O actions, driven
// through the fake endpoint and socket.

#include "DeviceSideControls.h"
#include "FakeServices.h"
#include "SettingsBandControls.h"
#include "TestFiles.h"
#include "TestFrames.h"

#include "iopanel/IoControlArea.h"
#include "session/ProgramTexts.h"
#include "protocol/udpframes.h"
#include "protocol/DeviceParamRecord.h"
#include "protocol/ioframes.h"
#include "protocol/uploadframes.h"
#include "mainwindow/MainWindow.h"
#include "widgets/Controls.h"
#include "TestSettings.h"
#include "windows/LoginDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>

namespace {

// Builds the parameter record a device would send. Two-byte fields go low byte first: port 8080 is
// 0x1F90, so it is stored as 0x90, 0x1F. The addresses are stored backwards as well, so 11, 0, 66,
// 10 is shown as 10.66.0.11. The user MAC is Mac1 whichever peer the record is injected from, so a
// tile's MAC cannot be checked through it.
QByteArray record(const QByteArray &name, quint16 http = 80)
{
    DeviceParamRecord r;
    strToFixedBuf(r.ucModName, QString::fromLatin1(name));
    r.usLocationURLPort = Bytes2{0x90, 0x1F};
    r.usHTTPServerPort = Bytes2{quint8(http & 0xFF), quint8(http >> 8)};
    r.ulStaticIP = Bytes4{11, 0, 66, 10};
    r.ulGatewayIP = Bytes4{1, 0, 66, 10};
    r.ulSubnetMask = Bytes4{0, 255, 255, 255};
    r.ucUserMAC = Mac1;
    r.ucFlags = 0x80;
    strToFixedBuf(r.username, QStringLiteral("admin"));
    strToFixedBuf(r.password, QStringLiteral("tesvo"));
    r.outputMax = 4;
    r.inputMax = 4;
    r.pwmMax = 2;
    return r.toBytes();
}

// The all-outputs buttons as the data rows number them.
IoSession::AllOutputs allOutputs(int button)
{
    // The data rows carry plain integers because all I/O actions share one QList<int> column. A
    // number other than 1 or 2 means invert; the rows use 3.
    switch (button) {
    case 1: return IoSession::AllOutputs::On;
    case 2: return IoSession::AllOutputs::Off;
    default: return IoSession::AllOutputs::Invert;
    }
}

} // namespace

// Qt Test runs the private slots in order, with init() and cleanup() around every test and every
// data row, so no window or fake outlives its row. A test feeds replies in through datagram() or
// tcp().Arrive() and reads the outcome from the Sent lists, the status line, the tiles and the
// recorded dialogs. The ends of waiting periods are called directly, such as collectingEnded() and
// replyTimedOut(), so no test has to wait for a real timer.
class TestLogic : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole run, so settings saved by one test are still there for the next;
    // init() clears the device list for that reason.
    QTemporaryDir FDir;
    // Declared before FMain so that it is destroyed after it: the window is built on a reference
    // to these services.
    std::unique_ptr<FakeServices> FServices;
    std::unique_ptr<MainWindow> FMain;
    // Counts how often the window asked for a login, which is how tests tell a prompt from a
    // silent connect. init() sets it back to zero.
    int FLoginPrompts = 0;

    // Looked up anew on each call, because init() and some tests replace FServices; a reference
    // kept across that would dangle.
    FakeUdpEndpoint &udp() { return *FServices->Udp; }
    FakeClientSocket &tcp() { return *FServices->Tcp; }
    DeviceListView &list() { return *FMain->deviceSide()->list(); }
    // The status line puts one blank before the text it is given: "before" reads back as "
    // before". Texts that begin with a blank of their own therefore show two, as the expected
    // strings do.
    QString status() const { return FMain->stateText(0); }
    // Hands bytes to the window as if they had come from that peer and port. The port matters,
    // since replies are sorted by it, and an empty interface name stands for a datagram whose
    // interface is not known.
    void datagram(const QByteArray &bytes, const QString &peer, quint16 port = ParamPort,
                  const QString &interfaceName = QString())
    {
        udp().Inject(bytes, QHostAddress(peer), port, interfaceName);
    }
    // A configuration frame goes out and waits for its reply.
    void startUdpReplyTimer()
    {
        // The call needs no tile, only a MAC and a login, so the timer can be started on an empty
        // list. A failing QVERIFY leaves only this helper, not the test that called it.
        QVERIFY(FMain->engine().config().restart(Mac1, LogRecord{}));
        QVERIFY(FMain->engine().udpLink().replyTimerActive());
    }
    // A LAN tile read from Dev1 (logged in), current and connected.
    DeviceTile *connectedLanTile()
    {
        // The announcement has to come before the record: it supplies the tile's MAC, while the
        // record creates the tile and marks it logged in. Without it the tile would have an
        // all-zero MAC.
        datagram(announce(Dev1, Mac1), Dev1);
        datagram(record("Hall"), Dev1);
        // Because the tile is logged in, this opens the TCP connection without a prompt. Index 0
        // assumes that the list was empty before.
        FMain->selectDevice(0);
        // Accepting starts the I/O read sequence, so callers begin with one request already sent
        // and its reply timer running. Tests that count frames clear Sent first or allow for it.
        tcp().AcceptConnection();
        return list().tileAt(0);
    }

private slots:
    // Runs once before all tests. If the temporary folder could not be made, the failure shows
    // here and not as odd settings errors later.
    void initTestCase()
    {
        installFontSubstitutes();
        QVERIFY(FDir.isValid());
    }

    // Runs before each test and each data row. The settings must be open before the window is
    // built, because its constructor loads the device list from them.
    void init()
    {
        OpenTestSettings(FDir.path());
        FServices = std::make_unique<FakeServices>();
        FMain = std::make_unique<MainWindow>(testSession(), *FServices);
        // The constructor may have loaded devices that an earlier test saved into the shared
        // folder; the tests count tiles from zero.
        FMain->engine().devices().clear();
        FMain->openUdpSvr();
        FLoginPrompts = 0;
        // Replaces the login window, which would otherwise block the test. The password has seven
        // characters on purpose, one more than the six-byte field holds, so that
        // selectAsksLoginOnce() can see it cut.
        FMain->setLoginPrompt([this] {
            ++FLoginPrompts;
            return std::optional<LoginAnswer>(LoginAnswer{QStringLiteral("user"), QStringLiteral("secret7")});
        });
    }

    // The window goes first, while the services it refers to still exist, and the settings close
    // last, after everything that may use them.
    void cleanup()
    {
        FMain.reset();
        FServices.reset();
        CloseTestSettings();
    }

    // --- search -------------------------------------------------------------

    void searchSendsFrameAndKeyword()
    {
        // A tile and an announcement are put in place so that the checks below show the search
        // clearing both, and not merely finding them empty.
        FMain->engine().devices().add(FMain->engine().devices().newRecord());
        datagram(announce(Dev2, Mac2), Dev2);
        FMain->deviceSide()->startSearch();
        QCOMPARE(list().count(), 0);
        QVERIFY(FMain->engine().discovery().announcements().isEmpty());
        // One search sends two datagrams: a binary broadcast frame and a plain text keyword, each
        // to its own port, so two kinds of device can answer.
        QCOMPARE(udp().Sent.size(), 2);
        QCOMPARE(udp().Sent.at(0).Host, QStringLiteral("255.255.255.255"));
        QCOMPARE(udp().Sent.at(0).Port, quint16(1901));
        QCOMPARE(udp().Sent.at(0).Bytes, QByteArray::fromHex("ff010102"));
        QCOMPARE(udp().Sent.at(1).Port, quint16(48899));
        QCOMPARE(udp().Sent.at(1).Bytes, QByteArray("HF-A11ASSISTHREAD"));
        QVERIFY(!searchButton(FMain.get())->isEnabled());
        QVERIFY(FMain->engine().discovery().isCollecting());
        // A broadcast has no single reply to wait for. The collecting window limits the search
        // instead, and the reply timer stays off until a device is read.
        QVERIFY(!FMain->engine().udpLink().replyTimerActive());
        QCOMPARE(status(), QStringLiteral("  Search online Device..."));
        QCOMPARE(FMain->stateText(1), QStringLiteral("  On-line Device NUM:0"));
    }

    // Walks through a whole search by hand: collecting, reading each announced device in turn, and
    // finishing. The button stays disabled until the last phase is over.
    void searchReadLoop()
    {
        FMain->deviceSide()->startSearch();
        datagram(announce(Dev1, Mac1), Dev1);
        datagram(announce(Dev2, Mac2), Dev2);
        QCOMPARE(FMain->engine().discovery().announcements().size(), 2);
        // Ends the collecting window. This only switches to reading; the first read frame goes out
        // with the first readNext(), as the two frames counted below show.
        FMain->engine().discovery().collectingEnded();
        QVERIFY(!FMain->engine().discovery().isCollecting());
        QVERIFY(FMain->engine().discovery().isReading());
        // Drops the two search datagrams, so index 0 and 1 below are the read frames.
        udp().Sent.clear();
        FMain->engine().discovery().readNext();
        FMain->engine().discovery().readNext();
        QCOMPARE(udp().Sent.size(), 2);
        // A device known only from its announcement has no login of its own yet, so the loop reads
        // it with the default credentials.
        const LogRecord defaults = LogRecord::withCredentials(QStringLiteral("admin"), QStringLiteral("tesvo"));
        QCOMPARE(udp().Sent.at(0).Bytes, buildParamFrame(UdpCmdReadParam, Mac1, defaults.usrName, defaults.password));
        QCOMPARE(udp().Sent.at(1).Bytes, buildParamFrame(UdpCmdReadParam, Mac2, defaults.usrName, defaults.password));
        QVERIFY(FMain->engine().udpLink().replyTimerActive());
        QVERIFY(!searchButton(FMain.get())->isEnabled());
        // With two announcements the third call finds nothing left. It sends no frame, ends the
        // reading phase and frees the search button.
        FMain->engine().discovery().readNext();
        QVERIFY(searchButton(FMain.get())->isEnabled());
        QVERIFY(!FMain->engine().discovery().isReading());
        QCOMPARE(udp().Sent.size(), 2);
    }

    void searchWithoutAnswers()
    {
        FMain->deviceSide()->startSearch();
        // Nothing was announced, so the reading phase is skipped and the search ends at once.
        FMain->engine().discovery().collectingEnded();
        QVERIFY(!FMain->engine().discovery().isReading());
        QVERIFY(searchButton(FMain.get())->isEnabled());
        QCOMPARE(status(), QStringLiteral("  No device available in LAN."));
    }

    void replyTimeOut()
    {
        FMain->deviceSide()->startSearch();
        // A reply time-out must also free the search button, or the user could not start another
        // search.
        FMain->engine().udpLink().replyTimedOut();
        QCOMPARE(status(), QStringLiteral("  Receive over time."));
        QVERIFY(searchButton(FMain.get())->isEnabled());
        QVERIFY(!FMain->engine().udpLink().replyTimerActive());
    }

    void searchSendFailureIsReported()
    {
        // init() opened the endpoint, so it has to be closed before FailOpen can matter: the
        // search then tries to open it again and fails.
        udp().close();
        FServices->Udp->FailOpen = true;
        FMain->deviceSide()->startSearch();
        // One message for the whole search, although a search normally sends two datagrams; the
        // user is not told the same thing twice.
        QCOMPARE(FServices->DialogsFake.Messages.size(), 1);
        QCOMPARE(FServices->DialogsFake.Messages.first(), QStringLiteral("in use"));
        // The collecting window still ends and frees the button.
        FMain->engine().discovery().collectingEnded();
        QVERIFY(searchButton(FMain.get())->isEnabled());
        QCOMPARE(status(), QStringLiteral("  No device available in LAN."));
    }

    // A search that finds no network up says so in the status line, not as
    // a socket's message, and keeps saying so when its collecting window
    // ends; the next search with a network works as before.
    void searchWithoutNetwork_data()
    {
        // The value only selects how the test takes the network away; both rows expect the same
        // behaviour.
        QTest::addColumn<QString>("cause");
        QTest::newRow("no interface up") << "down";
        // Here an interface is up, but the limit set by setInterfaces() names a different one,
        // which must count as no network too.
        QTest::newRow("limit names none that is up") << "limit";
    }

    void searchWithoutNetwork()
    {
        QFETCH(QString, cause);
        const QString noNetwork = QStringLiteral(" No network is up: check the cable and the network settings!");
        // Pins the translated text to a literal first. The later checks use that literal, so a
        // missing translation cannot pass by matching itself.
        QCOMPARE(QLatin1Char(' ') + langText("lang_Hint_NoNetwork"), noNetwork);
        if (cause == QLatin1String("down"))
            udp().UpInterfaces.clear();
        else
            udp().setInterfaces({QStringLiteral("wlan0")});
        FMain->deviceSide()->startSearch();
        QCOMPARE(status(), noNetwork);
        QVERIFY(FServices->DialogsFake.Messages.isEmpty());
        // The fake records the attempt even though no network took it. The search gives up after
        // this first frame and does not try the second.
        QCOMPARE(udp().Sent.size(), 1);
        FMain->engine().discovery().collectingEnded();
        // The usual end text of an empty search would hide the real cause, so the network hint has
        // to survive the end of the window.
        QCOMPARE(status(), noNetwork);
        QVERIFY(searchButton(FMain.get())->isEnabled());

        // The same name serves both rows: it brings an interface back in the first and meets the
        // limit in the second.
        udp().UpInterfaces = QStringList{QStringLiteral("wlan0")};
        FMain->deviceSide()->startSearch();
        QCOMPARE(status(), QStringLiteral("  Search online Device..."));
        // Index 0 is the attempt that failed before, so index 1 is the first frame of this new
        // search.
        QCOMPARE(udp().Sent.at(1).Interfaces, QStringList{QStringLiteral("wlan0")});
        FMain->engine().discovery().collectingEnded();
        QCOMPARE(status(), QStringLiteral("  No device available in LAN."));
        QVERIFY(FServices->DialogsFake.Messages.isEmpty());
    }

    // The network going away while the read loop runs ends the loop with the
    // same text.
    void readLoopLosesNetwork()
    {
        FMain->deviceSide()->startSearch();
        datagram(announce(Dev1, Mac1), Dev1);
        FMain->engine().discovery().collectingEnded();
        // One announcement is still waiting to be read, so the next step of the loop has to send
        // and meets the missing network.
        udp().UpInterfaces.clear();
        FMain->engine().discovery().readNext();
        QVERIFY(!FMain->engine().discovery().isReading());
        QVERIFY(searchButton(FMain.get())->isEnabled());
        QCOMPARE(status(), QLatin1Char(' ') + langText("lang_Hint_NoNetwork"));
        QVERIFY(FServices->DialogsFake.Messages.isEmpty());
    }

    // --- datagrams ----------------------------------------------------------

    // The tile's tooltip names the interface of this computer the device
    // last answered on; a tile that never said has none.
    void tileTooltipNamesInterface()
    {
        // The search is needed for the module reply below, which would be ignored outside one. The
        // records do not depend on it.
        FMain->deviceSide()->startSearch();
        datagram(announce(Dev1, Mac1), Dev1, ParamPort, QStringLiteral("eth1"));
        datagram(record("Hall"), Dev1, ParamPort, QStringLiteral("eth1"));
        // Module replies are text with three fields: address, MAC and name. They arrive on a port
        // of their own and create a remote tile.
        datagram("10.66.0.14,ACCF23000004,Lamp", QStringLiteral("10.66.0.14"), ModulePort, QStringLiteral("eth0"));
        datagram(record("Barn"), Dev2, ParamPort, QString());
        QCOMPARE(list().count(), 3);
        QCOMPARE(list().tileAt(0)->toolTip(), QStringLiteral("Network interface: eth1"));
        QCOMPARE(list().tileAt(1)->toolTip(), QStringLiteral("Network interface: eth0"));
        QVERIFY(list().tileAt(2)->toolTip().isEmpty());

        // The device moved to another network card.
        datagram(record("Hall"), Dev1, ParamPort, QStringLiteral("enx00e04c"));
        QCOMPARE(list().tileAt(0)->toolTip(), QStringLiteral("Network interface: enx00e04c"));

        // Hovering any part of the tile shows it.
        QLabel *name = list().tileAt(0)->nameLabel();
        // The event goes to the label, not to the tile. Qt passes an unhandled tooltip event on to
        // the parent widget, and that is how the label comes to show the tile's text.
        QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), name->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(name, &hover);
        // Polls because the tooltip need not be up as soon as the event has been sent.
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Network interface: enx00e04c"));
        // The tooltip text is global to the application and would otherwise still be showing in
        // later tests.
        QToolTip::hideText();
    }


    void recordCreatesThenUpdatesTile()
    {
        datagram(announce(Dev1, Mac1), Dev1);
        datagram(record("Hall"), Dev1);
        QCOMPARE(list().count(), 1);
        // The pointer is kept for the whole test: a later record from the same address must update
        // this tile in place and not replace it.
        DeviceTile *tile = list().tileAt(0);
        QCOMPARE(tile->nameLabel()->text(), QStringLiteral("Hall"));
        QCOMPARE(tile->shownAddress(), Dev1);
        QCOMPARE(tile->deviceMac(), Mac1);
        // A parameter record proves that the device accepted the login, so it marks the tile as
        // logged in.
        QVERIFY(tile->record().login.isLog);
        QCOMPARE(FMain->stateText(1), QStringLiteral("  On-line Device NUM:1"));

        // The announcements are gone (the endpoint opened again): the tile
        // keeps its MAC.
        FMain->openUdpSvr();
        datagram(record("Yard"), Dev1);
        QCOMPARE(list().count(), 1);
        QCOMPARE(tile->nameLabel()->text(), QStringLiteral("Yard"));
        QCOMPARE(tile->deviceMac(), Mac1);

        datagram(record("Barn"), Dev2);
        QCOMPARE(list().count(), 2);
        // Dev2 was never announced, so its MAC stays zero although the record itself carries Mac1.
        // The tile's MAC comes from the announcement, not from the record's user MAC field.
        QCOMPARE(list().tileAt(1)->deviceMac(), Bytes6{});
        // Not connected: the panel stays empty.
        QVERIFY(bandControl(*FMain, "lbledt_DevName")->text().isEmpty());
    }

    // For the four-byte frames that start with ff 01, the last byte decides: 4b is an
    // acknowledgement and 45 another error, while 41 is ignored. The value "before" stands for a
    // status line that must not change.
    void statusReplies_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QString>("text");
        // The number in the text is the second byte of the datagram in hexadecimal: 45 1f gives
        // 1F.
        QTest::newRow("checksum") << QByteArray::fromHex("451f") << "  Check Error:1F";
        QTest::newRow("ack") << QByteArray::fromHex("ff01034b") << "  ACK.";
        QTest::newRow("other") << QByteArray::fromHex("ff010545") << "  Other Error!";
        QTest::newRow("ignored status") << QByteArray::fromHex("ff010041") << "before";
        QTest::newRow("ignored head") << QByteArray::fromHex("ff02004b") << "before";
        // Three bytes only: the head is right but the status byte is missing, so the datagram has
        // no effect on the text.
        QTest::newRow("ignored length") << QByteArray::fromHex("ff0100") << "before";
    }

    void statusReplies()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QString, text);
        startUdpReplyTimer();
        // A known text, so that an ignored datagram can be told from one that wrote something.
        FMain->stateInfo(0, QStringLiteral("before"));
        // The this-> is required: QFETCH declares a local variable named datagram, which hides the
        // member function.
        this->datagram(datagram, Dev1);
        QCOMPARE(status(), text == "before" ? QStringLiteral(" before") : text);
        // Every datagram from a device's port stops the reply time-out.
        QVERIFY(!FMain->engine().udpLink().replyTimerActive());
    }

    void ownDatagramsAndOtherPortsIgnored()
    {
        // The running timer serves as the witness: an accepted datagram would stop it, so it shows
        // that a datagram was dropped even where no text changes.
        startUdpReplyTimer();
        // A broadcast can come back to the computer that sent it. Such a datagram must not pass
        // for a device's reply, even when its bytes form a valid acknowledgement.
        datagram(QByteArray::fromHex("ff01034b"), QStringLiteral("127.0.0.1"));
        QVERIFY(FMain->engine().udpLink().replyTimerActive());
        // The peer is a device, but the port is not the one parameter replies come from.
        datagram(QByteArray::fromHex("ff01034b"), Dev1, 1902);
        QVERIFY(FMain->engine().udpLink().replyTimerActive());
        QVERIFY(!status().contains(QStringLiteral("ACK")));
    }

    void passwordFailureMarksConnectedTile()
    {
        DeviceTile *tile = connectedLanTile();
        // Link states as these tests use them: 0 not connected, 1 connecting, 2 connected, 3 login
        // refused.
        QCOMPARE(int(tile->linkState()), 2);
        // The last byte, 50, reports a wrong user name or password. It arrives over UDP, yet it
        // also has to close the TCP connection of that device.
        datagram(QByteArray::fromHex("ff010350"), Dev1);
        QVERIFY(!tile->record().login.isLog);
        QVERIFY(!tcp().isConnected());
        QCOMPARE(int(tile->linkState()), 3);
        QCOMPARE(status(), QStringLiteral("  UsrName or Password Error!"));
    }

    void passwordFailureOfAnnouncedDevice()
    {
        // With no tile for the address yet, the announcement is what lets the failure create one:
        // it supplies the MAC.
        datagram(announce(Dev2, Mac2), Dev2);
        datagram(QByteArray::fromHex("ff010350"), Dev2);
        QCOMPARE(list().count(), 1);
        QCOMPARE(list().tileAt(0)->deviceMac(), Mac2);
        QCOMPARE(list().tileAt(0)->shownAddress(), Dev2);
        QCOMPARE(int(list().tileAt(0)->linkState()), 3);
        QVERIFY(!list().tileAt(0)->record().login.isLog);
        // Neither a tile nor announced: only the text.
        datagram(QByteArray::fromHex("ff010350"), QStringLiteral("10.66.0.99"));
        QCOMPARE(list().count(), 1);
    }

    void moduleReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("searching");
        QTest::addColumn<int>("tiles");
        QTest::addColumn<QString>("name");
        QTest::newRow("module") << QByteArray("10.66.0.14,ACCF23000004,HF-LPB100") << true << 1 << "HF-LPB100";
        // The address field is only "x", yet the tile shows the sender's address, so that field is
        // not used. The name ends at the first blank: "My Module" becomes "My".
        QTest::newRow("blank splits the name") << QByteArray("x,ACCF23000004,My Module") << true << 1 << "My";
        QTest::newRow("after the search") << QByteArray("10.66.0.14,ACCF23000004,HF") << false << 0 << "";
        // Two fields are too few; without a name no tile is made.
        QTest::newRow("one comma") << QByteArray("10.66.0.14,ACCF23000004") << true << 0 << "";
        // An unreadable MAC does not cost the user the device: the tile appears under its name.
        QTest::newRow("bad MAC keeps the tile") << QByteArray("a,XYZ,Name") << true << 1 << "Name";
    }

    void moduleReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, searching);
        QFETCH(int, tiles);
        QFETCH(QString, name);
        // Module replies count only while a search runs.
        if (searching)
            FMain->deviceSide()->startSearch();
        // Confirms that the row really started in the state it asks for, since the button is
        // disabled exactly while a search runs here.
        QCOMPARE(searchButton(FMain.get())->isEnabled(), !searching);
        datagram(reply, QStringLiteral("10.66.0.14"), ModulePort);
        QCOMPARE(list().count(), tiles);
        if (tiles) {
            DeviceTile *tile = list().tileAt(0);
            QVERIFY(tile->isRemote());
            QCOMPARE(tile->shownAddress(), QStringLiteral("10.66.0.14"));
            QCOMPARE(tile->deviceName(), name);
            // The row with the unreadable MAC is left out, as it has no MAC to compare.
            if (!reply.contains("XYZ"))
                QCOMPARE(tile->deviceMac(), (Bytes6{0xAC, 0xCF, 0x23, 0, 0, 4}));
        }
    }

    void recordWhileConnectedFillsPanel()
    {
        // The record sent by this helper came before the connection and so did not fill the panel.
        // Only the next one, from the device now connected, does.
        connectedLanTile();
        datagram(record("Hall", 8080), Dev1);
        QCOMPARE(bandControl(*FMain, "lbledt_DevName")->text(), QStringLiteral("Hall"));
        QCOMPARE(bandControl(*FMain, "lbledt_Http")->text(), QStringLiteral("8080"));
        // This 8080 comes from the fixed URL port in record(), the one above it from the http
        // argument.
        QCOMPARE(bandControl(*FMain, "lbledt_UPNP")->text(), QStringLiteral("8080"));
        QCOMPARE(bandControl(*FMain, "lbledt_StaticIP")->text(), QStringLiteral("10.66.0.11"));
        QCOMPARE(bandControl(*FMain, "lbledt_MAC")->text(), QStringLiteral("D8 B0 4C 00 00 01"));
        QCOMPARE(bandControl<QComboBox>(*FMain, "cbb_IPType")->currentIndex(), 1);
        QVERIFY(bandControl(*FMain, "lbledt_Gateway")->isEnabled());
        QCOMPARE(status(), QStringLiteral("  Data has been read."));
    }

    // --- basic settings and save ----------------------------------------------

    void basicSettingsChecks_data()
    {
        // Each row breaks one rule and keeps the others valid, so a refusal can only come from the
        // rule named. The last row breaks none.
        QTest::addColumn<QString>("upnp");
        QTest::addColumn<QString>("http");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("sent");
        QTest::newRow("equal ports") << "80" << "80" << "1" << "10.66.0.1" << " UPNP port and Http port cannot be the same!" << false;
        // 65535 is the largest value a two-byte field holds, so 65536 is the first one refused.
        QTest::newRow("upnp over") << "65536" << "80" << "1" << "10.66.0.1" << " UPNP port cannot be greater than 655535!" << false;
        QTest::newRow("id over") << "81" << "80" << "65536" << "10.66.0.1" << " Device ID cannot be greater than 655535!" << false;
        // Empty fields are refused without a message box: nothing is sent and no dialog is
        // recorded.
        QTest::newRow("empty id") << "81" << "80" << "" << "10.66.0.1" << "" << false;
        QTest::newRow("empty gateway") << "81" << "80" << "1" << "" << "" << false;
        QTest::newRow("good") << "81" << "80" << "1" << "10.66.0.1" << "" << true;
    }

    void basicSettingsChecks()
    {
        QFETCH(QString, upnp);
        QFETCH(QString, http);
        QFETCH(QString, id);
        QFETCH(QString, gateway);
        QFETCH(QString, message);
        QFETCH(bool, sent);
        // The settings can be written only for a tile that is current and logged in, which this
        // helper provides.
        DeviceTile *tile = connectedLanTile();
        datagram(record("Hall"), Dev1);
        // The written values go to the list's record, not to the tile.
        const QByteArray before = tile->parameters()->toBytes();
        bandControl(*FMain, "lbledt_UPNP")->setText(upnp);
        bandControl(*FMain, "lbledt_Http")->setText(http);
        bandControl(*FMain, "lbledt_DevID")->setText(id);
        bandControl(*FMain, "lbledt_Gateway")->setText(gateway);
        // The name is changed in every row, so a refused row also proves that no part of the form
        // reached the stored record.
        bandControl(*FMain, "lbledt_DevName")->setText(QStringLiteral("Garage"));
        udp().Sent.clear();
        FMain->writeBasicSettings();
        QCOMPARE(FServices->DialogsFake.Messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(udp().Sent.size(), sent ? 1 : 0);
        if (sent) {
            const QByteArray frame = udp().Sent.at(0).Bytes;
            // The 67 bytes of settings start at offset 21 and end at 88, which leaves one byte
            // after them. The command is the third byte.
            QCOMPARE(frame.size(), 89);
            QCOMPARE(quint8(frame.at(2)), quint8(UdpCmdWriteParam));
            const DeviceParamRecord &stored = *FMain->engine().devices().at(0).parameters;
            QCOMPARE(frame.mid(21, 67), stored.writePrefix());
            QCOMPARE(untilFirstZero(stored.modName()), QStringLiteral("Garage"));
            // The tile shows what the device reported until it reports again.
            QCOMPARE(tile->nameLabel()->text(), QStringLiteral("Hall"));
        } else {
            // A refusal must leave the record byte for byte as it was, with the new name dropped
            // as well.
            QCOMPARE(FMain->engine().devices().at(0).parameters->toBytes(), before);
        }
    }

    void basicSettingsNeedsLoggedInTarget()
    {
        FMain->writeBasicSettings();
        // The mark at the end is the full-width one, as in the program's text; a plain exclamation
        // mark would fail the comparison.
        QCOMPARE(status(), QStringLiteral("  No target device！"));
        FMain->saveSettingsAndRestart();
        QCOMPARE(status(), QStringLiteral("  No target device！"));
        QVERIFY(udp().Sent.isEmpty());
    }

    void saveAndRestart()
    {
        DeviceTile *tile = connectedLanTile();
        udp().Sent.clear();
        FMain->saveSettingsAndRestart();
        QCOMPARE(udp().Sent.size(), 1);
        // The frame carries the login stored with the tile, because the device is addressed by MAC
        // and login together.
        QCOMPARE(udp().Sent.at(0).Bytes,
                 buildParamFrame(UdpCmdSaveRestart, Mac1, tile->record().login.usrName, tile->record().login.password));
        QVERIFY(FMain->engine().udpLink().replyTimerActive());
    }

    void addRemote_data()
    {
        // The optional keeps two answers apart: no value means the dialog was cancelled, an empty
        // string means it was confirmed with nothing typed.
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<int>("tiles");
        QTest::addColumn<QString>("address");
        QTest::newRow("default") << std::optional<QString>(QStringLiteral("192.168.0.66")) << 1 << "192.168.0.66";
        // Blanks inside the address are removed too, not only those at the ends.
        QTest::newRow("blanks removed") << std::optional<QString>(QStringLiteral(" io.example .net ")) << 1
                                        << "io.example.net";
        // Confirming an empty field still adds a tile, with an empty address and name; only
        // cancelling adds none.
        QTest::newRow("empty") << std::optional<QString>(QString()) << 1 << "";
        QTest::newRow("cancel") << std::optional<QString>() << 0 << "";
    }

    void addRemote()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(int, tiles);
        QFETCH(QString, address);
        FServices->DialogsFake.InputAnswer = answer;
        FMain->deviceSide()->addRemoteDevice();
        QCOMPARE(list().count(), tiles);
        if (tiles) {
            QVERIFY(list().tileAt(0)->isRemote());
            QCOMPARE(list().tileAt(0)->shownAddress(), address);
            // A new remote device has no name yet, so its address is used for it.
            QCOMPARE(list().tileAt(0)->deviceName(), address);
        }
        // Remote devices are reached over TCP only, so adding one sends no datagram.
        QVERIFY(udp().Sent.isEmpty());
    }

    // --- tile actions ---------------------------------------------------------

    void selectAsksLoginOnce()
    {
        datagram(announce(Dev1, Mac1), Dev1);
        datagram(QByteArray::fromHex("ff010350"), Dev1);   // a tile that is not logged in
        FMain->selectDevice(0);
        QCOMPARE(FLoginPrompts, 1);
        DeviceTile *tile = list().tileAt(0);
        // The login fields are exactly six bytes: a shorter name is padded with zeros and a longer
        // password is cut.
        QCOMPARE(tile->record().login.usrName, (Bytes6{'u', 's', 'e', 'r', 0, 0}));
        QCOMPARE(tile->record().login.password, (Bytes6{'s', 'e', 'c', 'r', 'e', 't'}));
        // Typing a login does not count as being logged in. Only a record from the device sets the
        // flag, so until then the next click may ask again.
        QVERIFY(!tile->record().login.isLog);
        QCOMPARE(tcp().host(), Dev1);
        QCOMPARE(tcp().port(), quint16(testSession().gpioPort()));
        QCOMPARE(tcp().Opens, 1);
        QCOMPARE(int(tile->linkState()), 1);

        // Logged in by a record: no login window any more.
        datagram(record("Hall"), Dev1);
        // A second click on the same tile opens a fresh connection, hence two opens with still
        // only one prompt.
        FMain->selectDevice(0);
        QCOMPARE(FLoginPrompts, 1);
        QCOMPARE(tcp().Opens, 2);
    }

    void cancelledLoginConnectsNothing()
    {
        FMain->setLoginPrompt([] { return std::optional<LoginAnswer>(); });
        datagram(announce(Dev1, Mac1), Dev1);
        datagram(QByteArray::fromHex("ff010350"), Dev1);
        FMain->selectDevice(0);
        QCOMPARE(tcp().Opens, 0);
        // The tile becomes the current one even though the login was cancelled; only the
        // connection is left out.
        QCOMPARE(FMain->currentDeviceIndex(), 0);
    }

    void remoteTileConnectsWithoutLoginAndDisablesButtons()
    {
        FServices->DialogsFake.InputAnswer = QStringLiteral("10.66.0.20");
        FMain->deviceSide()->addRemoteDevice();
        FMain->selectDevice(0);
        QCOMPARE(FLoginPrompts, 0);
        QVERIFY(!bandControl<QPushButton>(*FMain, "btn_SetBasic")->isEnabled());
        QVERIFY(!bandControl<QPushButton>(*FMain, "btn_UDP_Save")->isEnabled());
        tcp().AcceptConnection();
        // Only 0x7E; no UDP read for a remote device.
        QCOMPARE(tcp().Sent, QList<QByteArray>{QByteArray::fromHex("7e")});
        QVERIFY(udp().Sent.isEmpty());

        // This record comes from an address not yet listed, so it adds a LAN tile at index 1
        // behind the remote one.
        datagram(record("Hall"), Dev1);
        // The buttons belong to the window, not to a tile, so choosing a LAN tile has to enable
        // them again.
        FMain->selectDevice(1);
        QVERIFY(bandControl<QPushButton>(*FMain, "btn_SetBasic")->isEnabled());
        QVERIFY(bandControl<QPushButton>(*FMain, "btn_UDP_Save")->isEnabled());
    }

    void selectingAnotherTileMarksTheFirst()
    {
        DeviceTile *a = connectedLanTile();
        // Dev2 is not announced here, so this tile has a zero MAC, and the read frame checked
        // below carries it as it is.
        datagram(record("Yard"), Dev2);
        DeviceTile *b = list().tileAt(1);
        // Forgets the frames of the first connection, so that what follows belongs to the second
        // tile alone.
        tcp().Sent.clear();
        udp().Sent.clear();
        FMain->selectDevice(1);
        // The window holds one I/O connection, so choosing another tile gives up the first before
        // the new one is accepted.
        QCOMPARE(int(a->linkState()), 0);
        QCOMPARE(int(b->linkState()), 1);
        tcp().AcceptConnection();
        QCOMPARE(int(b->linkState()), 2);
        // Connecting to a LAN tile also reads its parameters over UDP, which keeps the settings
        // panel in step with the chosen device.
        QCOMPARE(udp().Sent.size(), 1);
        QCOMPARE(udp().Sent.at(0).Bytes,
                 buildParamFrame(UdpCmdReadParam, b->deviceMac(), b->record().login.usrName,
                                 b->record().login.password));
        QCOMPARE(tcp().Sent, QList<QByteArray>{QByteArray::fromHex("7e")});
        QCOMPARE(tcp().KeepAlive.last(), (QList<int>{1, 3000, 1}));
        QVERIFY(FMain->engine().ioSession().readSequenceRunning());
    }

    void refusedConnectionMarksTile()
    {
        datagram(record("Hall"), Dev1);
        FMain->selectDevice(0);
        QCOMPARE(int(list().tileAt(0)->linkState()), 1);
        // The tile falls back from connecting to not connected. A refusal is shown on the tile
        // alone, without a message box.
        tcp().Refuse();
        QCOMPARE(int(list().tileAt(0)->linkState()), 0);
        QVERIFY(FServices->DialogsFake.Messages.isEmpty());
    }

    void tileDeletedWhileConnecting()
    {
        datagram(record("Hall"), Dev1);
        FMain->selectDevice(0);
        FMain->engine().devices().remove(0);
        // deleteLater() takes effect only when its event is handled. Handling it here makes sure
        // the tile is really gone before the connection is accepted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tcp().AcceptConnection();
        // With no tile left to serve, the accepted connection is closed at once and the first
        // request is never sent.
        QVERIFY(!tcp().isActive());
        QVERIFY(tcp().Sent.isEmpty());
    }

    void webPage_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::addColumn<int>("http");
        // What the user types as the port; a remote tile has no record to take it from. No value
        // means the dialog was cancelled.
        QTest::addColumn<std::optional<QString>>("typed");
        QTest::addColumn<QString>("url");
        QTest::newRow("record port") << false << 8080 << std::optional<QString>() << "http://10.66.0.11:8080/";
        // A port of 0 tells the test to add a tile without a parameter record, for which port 80
        // is used.
        QTest::newRow("no record") << false << 0 << std::optional<QString>() << "http://10.66.0.11:80/";
        QTest::newRow("remote default") << true << 0 << std::optional<QString>(QStringLiteral("80"))
                                        << "http://io.example.net:80/";
        QTest::newRow("remote cancel") << true << 0 << std::optional<QString>() << "";
        // The port must be a whole number, so text that would extend the address with a path or a
        // query opens nothing.
        QTest::newRow("remote not a port") << true << 0 << std::optional<QString>(QStringLiteral("80/x?y"))
                                           << "";
        QTest::newRow("remote too big") << true << 0 << std::optional<QString>(QStringLiteral("65536")) << "";
    }

    void webPage()
    {
        QFETCH(bool, remote);
        QFETCH(int, http);
        QFETCH(std::optional<QString>, typed);
        QFETCH(QString, url);
        if (remote) {
            // The same fake answer serves two dialogs in turn: first the address for the new tile,
            // then the port set further down.
            FServices->DialogsFake.InputAnswer = QStringLiteral("io.example.net");
            FMain->deviceSide()->addRemoteDevice();
        } else if (http) {
            datagram(record("Hall", quint16(http)), Dev1);
        } else {
            DeviceRecord r = FMain->engine().devices().newRecord();
            r.address = Dev1;
            FMain->engine().devices().add(r);
        }
        FServices->DialogsFake.InputAnswer = typed;
        FMain->deviceSide()->openWebsite(0);
        QCOMPARE(FServices->ShellFake.URLs, url.isEmpty() ? QStringList() : QStringList{url});
        // A cancelled dialog is left out of this check: the text belongs to a port that was typed
        // and refused.
        if (remote && typed && url.isEmpty())
            QCOMPARE(status(), QStringLiteral("  Http port must be a whole number from 1 to 65535!"));
        // Nothing is ever run through a shell.
        QVERIFY(FServices->ShellFake.Started.isEmpty());
    }

    void restartAndDelete()
    {
        datagram(record("Hall"), Dev1);
        // Sent before the announcement, so this tile starts without a MAC. The announcement and
        // the second record after it supply Mac2, which the restart frame needs.
        datagram(record("Yard"), Dev2);
        datagram(announce(Dev2, Mac2), Dev2);
        datagram(record("Yard"), Dev2);
        DeviceTile *yard = list().tileAt(1);
        udp().Sent.clear();
        FMain->deviceSide()->restartDevice(1);
        QCOMPARE(udp().Sent.size(), 1);
        QCOMPARE(udp().Sent.at(0).Bytes,
                 buildParamFrame(UdpCmdRestart, Mac2, yard->record().login.usrName, yard->record().login.password));

        // Answering no has to leave the list untouched; only the second attempt may remove the
        // tile.
        FServices->DialogsFake.YesNoAnswer = false;
        FMain->deviceSide()->removeDevice(0);
        QCOMPARE(list().count(), 2);
        FServices->DialogsFake.YesNoAnswer = true;
        FMain->deviceSide()->removeDevice(0);
        QCOMPARE(list().count(), 1);
        // Removing index 0 moves the later tile down, so indexes held across a removal point to
        // another device.
        QCOMPARE(list().tileAt(0)->shownAddress(), Dev2);
        QCOMPARE(FServices->DialogsFake.Questions.last(), QStringLiteral("Are you sure you want to delete the equipment?"));
    }

    // --- TCP link and replies ---------------------------------------------------

    void initialReadSequence()
    {
        // Follows the chain of requests after connecting, where each reply triggers the next
        // request: 7e for the counts, 0a for outputs, 14 for inputs, 24 for PWM. A reply's first
        // byte is the request with the top bit set, so 0a is answered by 8a.
        connectedLanTile();
        QCOMPARE(tcp().Sent, QList<QByteArray>{QByteArray::fromHex("7e")});
        // The counts come as outputs, inputs, PWM channels: 08, 04, 02. The status text names the
        // inputs first.
        tcp().Arrive(QByteArray::fromHex("fe080402"));
        QCOMPARE(FMain->ioArea()->outCount(), 8);
        QCOMPARE(FMain->ioArea()->inCount(), 4);
        QCOMPARE(FMain->ioArea()->pwmCount(), 2);
        QCOMPARE(tcp().Sent.last(), QByteArray::fromHex("0a"));
        // One bit per output, lowest first: 05 is binary 101, so outputs 0 and 2 are on and output
        // 1 is off.
        tcp().Arrive(QByteArray::fromHex("8a05"));
        QVERIFY(FMain->ioArea()->outputPanel()->fGet(0)->state());
        QVERIFY(!FMain->ioArea()->outputPanel()->fGet(1)->state());
        QVERIFY(FMain->ioArea()->outputPanel()->fGet(2)->state());
        QCOMPARE(tcp().Sent.last(), QByteArray::fromHex("14"));
        tcp().Arrive(QByteArray::fromHex("9402"));
        QVERIFY(FMain->ioArea()->inputPanel()->fGet(1)->state());
        QCOMPARE(tcp().Sent.last(), QByteArray::fromHex("24"));
        // Three bytes per channel: the duty, then the frequency high byte first. 32 is 50 percent,
        // and 36 b0 is 14000. The third group has no channel here, since the device reported two.
        tcp().Arrive(QByteArray::fromHex("a4" "320064" "0a36b0" "050001"));
        QCOMPARE(FMain->ioArea()->pwmPanel()->fGet(0)->percentage(), 50);
        QCOMPARE(FMain->ioArea()->pwmPanel()->fGet(1)->frequency(), 14000);
        QCOMPARE(status(), QStringLiteral("  Read PWM State."));
        QVERIFY(!FMain->engine().ioSession().readSequenceRunning());
        // Exactly the four requests of the chain: the last reply ends it and sends nothing more.
        QCOMPARE(tcp().Sent.size(), 4);
        // Out of the sequence the same replies only update the panels.
        tcp().Arrive(QByteArray::fromHex("fe040402"));
        QCOMPARE(tcp().Sent.size(), 4);
        QCOMPARE(status(), QStringLiteral("  Input Count:4   Output Count:4"));
    }

    void replyRows_data()
    {
        // The rows assume 4 outputs, 4 inputs and 2 PWM channels, set by the test beforehand. "
        // before" marks a reply that leaves the status line alone.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("failed") << QByteArray::fromHex("0000") << "  Failed!";
        QTest::newRow("busy") << QByteArray::fromHex("7f7f") << "  Device busy!";
        // Channels are numbered from one on the wire: 03 is the output at index 2. The first byte
        // tells on, 82, from off, 81.
        QTest::newRow("output on") << QByteArray::fromHex("820301") << "  Output3： ON";
        QTest::newRow("output off") << QByteArray::fromHex("810200") << "  Output2： OFF";
        // There is no output 9 among four, so the reply is dropped without a text. A PWM channel
        // beyond the count is answered with an error text instead.
        QTest::newRow("output beyond") << QByteArray::fromHex("820901") << " before";
        QTest::newRow("all on") << QByteArray::fromHex("8501") << "  Output all ON.";
        QTest::newRow("all off") << QByteArray::fromHex("8400") << "  Output all OFF.";
        // The reply to switching all off has to carry 00; with 01 it contradicts itself and is
        // ignored.
        QTest::newRow("all off wrong") << QByteArray::fromHex("8401") << " before";
        QTest::newRow("inverted") << QByteArray::fromHex("860f") << "  Output all inversion.";
        QTest::newRow("duty") << QByteArray::fromHex("a20232") << "  PWM2 Percentage:50%";
        QTest::newRow("duty beyond") << QByteArray::fromHex("a20332") << "  Error Data!";
        QTest::newRow("freq") << QByteArray::fromHex("b20236b0") << "  PWM2 Frequency:14000";
        QTest::newRow("freq beyond") << QByteArray::fromHex("b30336b0") << "  Error Data!";
        QTest::newRow("saved") << QByteArray::fromHex("fa") << "  Save IO ports config.";
        QTest::newRow("config counts") << QByteArray::fromHex("f2040402") << "  Input Count:4   Output Count:4";
        // One byte more than a counts reply has. It is not cut to fit but ignored as a whole.
        QTest::newRow("counts too long") << QByteArray::fromHex("fe04040200") << " before";
        QTest::newRow("unknown") << QByteArray::fromHex("99") << " before";
    }

    void replyRows()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        connectedLanTile();
        // Sets the panel sizes the rows rely on. As the read sequence is running, it also sends
        // the next request, which the time-out below then ends.
        tcp().Arrive(QByteArray::fromHex("fe040402"));
        // Out of the read sequence, with a request waiting for its reply.
        FMain->engine().ioSession().replyTimedOut();
        // Any request would do; it is here to get the reply timer running again.
        FMain->setAllOutputs(IoSession::AllOutputs::On);
        QVERIFY(FMain->engine().ioSession().replyTimerActive());
        const int sent = tcp().Sent.size();
        FMain->stateInfo(0, QStringLiteral("before"));
        tcp().Arrive(reply);
        QCOMPARE(status(), text);
        // Even an unknown or refused reply stops the timer, since the device has answered.
        QVERIFY(!FMain->engine().ioSession().replyTimerActive());
        // Outside the read sequence a reply must not set off a further request.
        QCOMPARE(tcp().Sent.size(), sent);
        if (reply == QByteArray::fromHex("820301"))
            QVERIFY(FMain->ioArea()->outputPanel()->fGet(2)->state());
        if (reply == QByteArray::fromHex("8501"))
            QVERIFY(FMain->ioArea()->outputPanel()->fGet(3)->state());
        if (reply == QByteArray::fromHex("a20232"))
            QCOMPARE(FMain->ioArea()->pwmPanel()->fGet(1)->percentage(), 50);
    }

    // A reply before the device's counts acts on the panels shown.
    void replyBeforeCounts()
    {
        connectedLanTile();
        // Ends the read sequence before any counts arrived, so the reply below meets the panels in
        // their initial size.
        FMain->engine().ioSession().replyTimedOut();
        tcp().Arrive(QByteArray::fromHex("820301"));
        QVERIFY(FMain->ioArea()->outputPanel()->fGet(2)->state());
        QCOMPARE(status(), QStringLiteral("  Output3： ON"));
    }

    void countsAndSavedInOneBlock()
    {
        connectedLanTile();
        FMain->engine().ioSession().replyTimedOut();
        // TCP keeps no message borders, so two replies can arrive in one block. The four bytes of
        // the counts must be split from the single fa, and the status line ends with the text of
        // the later one.
        tcp().Arrive(QByteArray::fromHex("f2080802" "fa"));
        QCOMPARE(FMain->ioArea()->outCount(), 8);
        QCOMPARE(FMain->ioArea()->inCount(), 8);
        QCOMPARE(status(), QStringLiteral("  Save IO ports config."));
    }

    // Counts no configuration allows are refused with a text; the panels
    // keep what they showed instead of building hundreds of channels.
    void countsBeyondConfigurationRefused()
    {
        connectedLanTile();
        const int outs = FMain->ioArea()->outCount();
        const int ins = FMain->ioArea()->inCount();
        const int pwms = FMain->ioArea()->pwmCount();
        // Each count is 255, the largest a byte can hold.
        tcp().Arrive(QByteArray::fromHex("feffffff"));
        QCOMPARE(status(), QStringLiteral("  The device reports 255 inputs, 255 outputs and 255 PWM channels, "
                                          "more than any configuration allows; the panels stay as they are!"));
        QCOMPARE(FMain->ioArea()->outCount(), outs);
        QCOMPARE(FMain->ioArea()->inCount(), ins);
        QCOMPARE(FMain->ioArea()->pwmCount(), pwms);
        // Compares the channels actually built with the count, so a panel that grew without
        // updating its count would be noticed.
        QCOMPARE(FMain->ioArea()->outputPanel()->itemsCount(), outs);
        QCOMPARE(tcp().Sent.size(), 1); // the read sequence stopped after its first request
    }

    // A full list takes no new device and says so; the devices listed go on.
    void fullListSaysSo()
    {
        for (int i = 0; i < DeviceList::capacity(); ++i) {
            DeviceRecord r = FMain->engine().devices().newRecord();
            // Gives each entry an address of its own, 250 to a block: i = 251 ends in 1.1. Equal
            // addresses would make a later datagram match the wrong tile.
            r.address = QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250);
            // add() returns the index of the new entry; a negative result means that it was
            // refused.
            QVERIFY(FMain->engine().devices().add(std::move(r)) >= 0);
        }
        datagram(record("Late"), Dev1);
        QCOMPARE(FMain->engine().devices().count(), DeviceList::capacity());
        QCOMPARE(status(), QStringLiteral("  The device list is full: at most 1000 devices are listed!"));
        FServices->DialogsFake.InputAnswer = QStringLiteral("10.9.9.9");
        FMain->deviceSide()->addRemoteDevice();
        QCOMPARE(FMain->engine().devices().count(), DeviceList::capacity());
        // This is the address of entry 0. Records are matched to tiles by address, so a known
        // device is still updated when the list is full.
        datagram(record("Known"), QStringLiteral("10.1.0.0"));
        QCOMPARE(untilFirstZero(FMain->engine().devices().at(0).nameText()), QStringLiteral("Known"));
    }

    // A spoilt entry of program.ini is named with its file and section;
    // every other entry loads, and closing saves them all again.
    void badEntryNamedWhenLoading()
    {
        // Takes down what init() built, in the same order as cleanup(), because the window reads
        // its settings when it is built and this test needs other ones.
        FMain.reset();
        FServices.reset();
        CloseTestSettings();
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("program.ini"));
        // Only entry 1 is spoilt: ZZ is not hexadecimal. The sound entry after it shows that
        // loading goes on past the bad one.
        WriteTestFile(ini, "[DevList]\r\nCount=3\r\n"
                           "[0]\r\nIsRemote=1\r\nIP=10.0.0.1\r\nName=a\r\n"
                           "[1]\r\nIsRemote=1\r\nIP=10.0.0.2\r\nName=b\r\nMAC=AC ZZ 23 10 00 00\r\n"
                           "[2]\r\nIsRemote=1\r\nIP=10.0.0.3\r\nName=c\r\n");
        OpenTestSettings(dir.path());
        // Fresh services, so that the messages recorded below come from this window's loading
        // alone.
        FServices = std::make_unique<FakeServices>();
        FMain = std::make_unique<MainWindow>(testSession(), *FServices);
        QCOMPARE(FMain->engine().devices().count(), 2);
        const QStringList &messages = FServices->DialogsFake.Messages;
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(ini + QStringLiteral(": the device entry [1] was skipped: ")),
                 qPrintable(messages.first()));
        // Closing the window writes the list back to the file.
        FMain->close();
        const DeviceListData saved = readDevList(IniFile(ini));
        // The skipped entry is not written back, so the two others are numbered anew: "c" moves
        // from 2 to 1.
        QCOMPARE(saved.entries.size(), 2);
        QCOMPARE(saved.entries.at(1).name, QStringLiteral("c"));
        QVERIFY(saved.skipped.isEmpty());
    }

    // A change that cannot be written is told in the window, not only on stderr.
    void unsavableListIsShown()
    {
        FMain.reset();
        FServices.reset();
        CloseTestSettings();
        QTemporaryDir dir;
        const QString notAFolder = dir.filePath(QStringLiteral("plain"));
        // A plain file stands where the settings folder should be, so program.ini cannot be
        // created below it. Unlike a folder without write permission, this also fails for an
        // administrator.
        WriteTestFile(notAFolder, "x");
        OpenTestSettings(notAFolder);
        FServices = std::make_unique<FakeServices>();
        FMain = std::make_unique<MainWindow>(testSession(), *FServices);
        // init() did this for the window it built; the new window needs it again before it can
        // take a datagram.
        FMain->openUdpSvr();
        // Adds a device, so that there is a change to be saved on closing.
        datagram(record("Hall"), Dev1);
        FMain->close();
        QCOMPARE(FServices->DialogsFake.Messages,
                 QStringList{QStringLiteral("The settings could not be saved to %1; the file was left as it was!")
                                 .arg(QDir(notAFolder).filePath(QStringLiteral("program.ini")))});
        QCOMPARE(ReadTestFile(notAFolder), QByteArray("x"));
    }

    void timeOutKeepsConnection()
    {
        connectedLanTile();
        QVERIFY(FMain->engine().ioSession().replyTimerActive());
        // Gives up the request, not the link: a slow device stays connected and the next action
        // can be tried at once.
        FMain->engine().ioSession().replyTimedOut();
        QCOMPARE(status(), QStringLiteral("  Receive over time."));
        QVERIFY(tcp().isConnected());
        QVERIFY(!FMain->engine().ioSession().readSequenceRunning());
        QVERIFY(!FMain->engine().ioSession().replyTimerActive());
    }

    // Nothing goes out without a link; the status line says why.
    void sendWithoutConnectionSaysNotConnected()
    {
        FMain->stateInfo(0, QStringLiteral("before"));
        FMain->switchOutput(2);
        QCOMPARE(status(), QStringLiteral(" No device is connected: click a device first!"));
        // A timer started without a frame on its way would later replace this hint with a time-out
        // text.
        QVERIFY(!FMain->engine().ioSession().replyTimerActive());
        QVERIFY(tcp().Sent.isEmpty());
    }

    // --- I/O actions ----------------------------------------------------------------

    void ioActions_data()
    {
        // An empty frames column means the action is refused before anything is sent; the message
        // column then holds the reason.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("args");
        QTest::addColumn<QByteArray>("frames");
        QTest::addColumn<QString>("message");
        QTest::newRow("config too many") << "config" << QList<int>{20, 5, 0} << QByteArray() << " The total number of input and output cannot be greater than 24!";
        // 20 and 4 make exactly 24, which is still allowed, so this row gets as far as the PWM
        // check.
        QTest::newRow("config pwm") << "config" << QList<int>{20, 4, 3} << QByteArray() << " The PWM number is not greater than 2!";
        // The sum is 3 and would pass the limit, so this row shows that a negative count is
        // refused by itself.
        QTest::newRow("config negative") << "config" << QList<int>{-1, 4, 0} << QByteArray() << " The total number of input and output cannot be greater than 24!";
        QTest::newRow("config pwm negative") << "config" << QList<int>{2, 4, -1} << QByteArray() << " The PWM number is not greater than 2!";
        // Two frames in a row: the counts, then 7a to save them. The first two arguments change
        // places on the wire: 20 and 4 go out as 04 14.
        QTest::newRow("config") << "config" << QList<int>{20, 4, 2} << QByteArray::fromHex("72041402" "7a") << "";
        // The argument is an index and the frame a channel number: index 2 becomes 03. The output
        // is off, so the frame sent is the one that switches on, 02.
        QTest::newRow("output 3 off shows on") << "out" << QList<int>{2} << QByteArray::fromHex("0203") << "";
        QTest::newRow("all on") << "ctrl" << QList<int>{1} << QByteArray::fromHex("05") << "";
        QTest::newRow("all off") << "ctrl" << QList<int>{2} << QByteArray::fromHex("04") << "";
        QTest::newRow("invert") << "ctrl" << QList<int>{3} << QByteArray::fromHex("06") << "";
        // Index 1 goes out as channel 02, and 55 percent is 37 in hexadecimal.
        QTest::newRow("duty") << "duty" << QList<int>{1, 55} << QByteArray::fromHex("220237") << "";
        // The frequency has two bytes, high byte first, so 65535 just fits as ff ff and 65536 has
        // to be refused.
        QTest::newRow("freq max") << "freq" << QList<int>{1, 65535} << QByteArray::fromHex("3202ffff") << "";
        QTest::newRow("freq 14000") << "freq" << QList<int>{1, 14000} << QByteArray::fromHex("320236b0") << "";
        QTest::newRow("freq over") << "freq" << QList<int>{0, 65536} << QByteArray() << " PWM Frequency cannot be greater than 655535!";
        QTest::newRow("freq negative") << "freq" << QList<int>{0, -1} << QByteArray() << " PWM Frequency cannot be greater than 655535!";
    }

    void ioActions()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, args);
        QFETCH(QByteArray, frames);
        QFETCH(QString, message);
        connectedLanTile();
        // Gives the panels their channels. The read sequence is still running afterwards, and the
        // actions have to send their frames all the same.
        tcp().Arrive(QByteArray::fromHex("fe040402"));
        tcp().Sent.clear();
        if (action == "config")
            FMain->applyCounts(args[0], args[1], args[2]);
        else if (action == "out")
            FMain->switchOutput(args[0]);
        else if (action == "ctrl")
            FMain->setAllOutputs(allOutputs(args[0]));
        else if (action == "duty")
            FMain->setPwmDuty(args[0], args[1]);
        else
            FMain->setPwmFrequency(args[0], args[1]);
        // Joined, so that one expected value covers no frame, one frame or several in their order.
        QCOMPARE(tcp().Sent.join(), frames);
        QCOMPARE(FServices->DialogsFake.Messages, message.isEmpty() ? QStringList() : QStringList{message});
    }

    void outputClickFollowsState()
    {
        connectedLanTile();
        tcp().Arrive(QByteArray::fromHex("fe040402"));
        // Bit 2 is set, so the third output is shown as on before the click.
        tcp().Arrive(QByteArray::fromHex("8a04"));
        tcp().Sent.clear();
        FMain->switchOutput(2);
        // The output is on, so the click asks for the opposite: 01 switches off, 03 is the
        // channel.
        QCOMPARE(tcp().Sent.last(), QByteArray::fromHex("0103"));
        // The button follows the reply, not the click.
        QVERIFY(FMain->ioArea()->outputPanel()->fGet(2)->state());
    }

    // The upgrade has a connection of its own: starting it closes the I/O
    // link (the device serves one at a time) and marks its tile; a failed
    // upgrade leaves the next tile click an ordinary I/O connection.
    void upgradeUsesItsOwnConnection()
    {
        DeviceTile *tile = connectedLanTile();
        tcp().Sent.clear();
        // The upload goes to an address other than the connected tile's, yet the I/O link is
        // closed all the same.
        QVERIFY(FMain->engine().upload().start(QStringLiteral("10.66.0.99"), QByteArray(10, 'x')));
        QVERIFY(!tcp().isActive());
        QCOMPARE(int(tile->linkState()), 0);
        // The upgrade has a socket of its own in the services, so its host, port and traffic can
        // be checked apart from the I/O link.
        FakeClientSocket &web = *FServices->WebTcp;
        QCOMPARE(web.host(), QStringLiteral("10.66.0.99"));
        QCOMPARE(web.port(), WebUpPort);
        web.Refuse();
        QVERIFY(!FMain->engine().upload().isRunning());
        QCOMPARE(int(tile->linkState()), 0);

        FMain->selectDevice(0);
        // Shows that the port of the upgrade did not stick to the I/O connection.
        QCOMPARE(tcp().port(), quint16(testSession().gpioPort()));
        tcp().AcceptConnection();
        QCOMPARE(tcp().Sent, QList<QByteArray>{QByteArray::fromHex("7e")});
        QCOMPARE(int(tile->linkState()), 2);
        QVERIFY(web.Sent.isEmpty());
    }

    // Both connections' traffic reaches the status line as the sending text.
    void upgradeTrafficShowsSending()
    {
        // Started without a tile or an I/O link, so the sending text can only come from the
        // upgrade's connection.
        FMain->engine().upload().start(QStringLiteral("10.66.0.99"), QByteArray(10, 'x'));
        FMain->stateInfo(0, QStringLiteral("before"));
        // The upload begins to send as soon as the connection is accepted, and that is what
        // replaces "before".
        FServices->WebTcp->AcceptConnection();
        QCOMPARE(status(), QStringLiteral("  Data has been sent."));
    }
};

// Creates the application object that the widgets need and runs the class. The moc file is
// included after it because a class with Q_OBJECT defined in a .cpp file needs its generated code
// in the same file.
QTEST_MAIN(TestLogic)
#include "tst_logic.moc"
