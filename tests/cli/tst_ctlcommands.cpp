// tarvexctl's commands over the fake sockets: what goes out, what the
// answers make of the result, and the exit codes. Time-outs are ended by
// hand so that no test waits for them.

#include "FakeSocketFactory.h"
#include "TestFrames.h"

#include "ConfigCommands.h"
#include "CtlContext.h"
#include "DeviceEngine.h"
#include "IoCommand.h"
#include "SearchCommand.h"
#include "protocol/ioframes.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The two status frames differ in their last byte alone. Neither names a device, so the sender's
// address is what tells whose answer it is.
const QByteArray Ack = QByteArray::fromHex("FF01034B");
const QByteArray PswdErr = QByteArray::fromHex("FF010350");

// The bytes a device sends back to a parameter read. The user name admin matters:
// saveUsesTheCredentialsJustWritten expects it as the login of the write frame.
QByteArray record(const Bytes6 &mac, const char *name)
{
    DeviceParamRecord r;
    r.ucUserMAC = mac;
    strToFixedBuf(r.ucModName, QString::fromLatin1(name));
    strToFixedBuf(r.username, QStringLiteral("admin"));
    r.outputMax = 4;
    r.inputMax = 2;
    r.pwmMax = 1;
    r.usHTTPServerPort = strToBuf2(QStringLiteral("80"));
    r.usLocationURLPort = strToBuf2(QStringLiteral("8000"));
    return r.toBytes();
}

// A record with a static address, as the device keeps it.
QByteArray staticRecord(const Bytes6 &mac, const char *name, const char *ip)
{
    // Parses the plain record back and changes two fields, so all else stays the same as in
    // record(). The static address is independent of the peer address a test injects from, which
    // lets the two differ.
    DeviceParamRecord r = *DeviceParamRecord::fromBytes(record(mac, name));
    r.ucFlags = DeviceParamRecord::StaticIPFlag;
    r.ulStaticIP = strToIpRev(QString::fromLatin1(ip));
    return r.toBytes();
}

// The result a command ended with, once it has.
struct Finished
{
    // Has to exist before the command starts, because a command may end inside start(), as
    // portsInUseIsALocalError shows. Counting instead of setting a flag makes a command that
    // finishes twice fail the comparison with 1.
    explicit Finished(Command &command)
    {
        QObject::connect(&command, &Command::finished, [this](const CommandResult &r) {
            result = r;
            ++count;
        });
    }
    CommandResult result;
    int count = 0;
};

// `restart` of the first controller, found by its MAC: its frame has gone out.
struct RestartOfDevice1
{
    // The members are built in the order they are declared, before this body runs: context refers
    // to sockets, restart to context, and done listens before start(). The announcement gives the
    // command the address for its MAC, and the restart frame is then the last one in Sent.
    RestartOfDevice1()
    {
        restart.start();
        sockets.Udp->Inject(announce(Dev1, Mac1), QHostAddress(Dev1), 1901);
    }
    FakeSocketFactory sockets;
    CtlContext context{sockets};
    RestartCommand restart{context, *DeviceTarget::parse(macText(Mac1))};
    Finished done{restart};
};

} // namespace

// Each test builds its own fakes, starts a command and plays the devices' part by injecting
// datagrams. Inject() delivers within the call, so the outcome can be compared on the next line;
// QTRY macros are needed where a timer or the event loop has to run first.
class TestCtlCommands : public QObject
{
    Q_OBJECT

private slots:
    void portsInUseIsALocalError()
    {
        FakeSocketFactory sockets;
        CtlContext context(sockets);
        // Asked for ahead of the command, so that the fake UDP socket is there to be told to fail
        // before start() opens it.
        context.engine();
        sockets.Udp->FailOpen = true;
        SearchCommand search(context);
        Finished done(search);
        search.start();
        QCOMPARE(done.count, 1);
        QCOMPARE(done.result.code, ExitCode::LocalError);
        // The message has to name the port, so the user can tell which one is taken.
        QVERIFY(done.result.error.contains(QLatin1String("1901")));
        QVERIFY(sockets.Udp->Sent.isEmpty());
    }

    // Columns: the cards that are up, the cards the user limits the program to, and the expected
    // end. The third row is the counter-check: its limit names a card that is up, so the search
    // does run and ends for lack of an answer.
    void noNetworkIsALocalError_data()
    {
        QTest::addColumn<QStringList>("up");
        QTest::addColumn<QStringList>("only");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("errorStart");
        QTest::newRow("no card up") << QStringList{} << QStringList{} << int(ExitCode::LocalError) << "No network is up";
        QTest::newRow("limit names another card") << QStringList{"eth0"} << QStringList{"eth1"}
                                                  << int(ExitCode::LocalError) << "There is no network card eth1";
        QTest::newRow("limit names a card up") << QStringList{"eth0", "eth1"} << QStringList{"eth1"}
                                               << int(ExitCode::NotFound) << "No device answered";
    }
    void noNetworkIsALocalError()
    {
        QFETCH(QStringList, up);
        QFETCH(QStringList, only);
        QFETCH(int, exitCode);
        QFETCH(QString, errorStart);
        FakeSocketFactory sockets;
        CtlContext context(sockets);
        // Keeps the third row short, the one that waits for the collecting window to run out.
        context.collectMs = 20;
        context.interfaces = only;
        context.engine();
        sockets.Udp->UpInterfaces = up;
        InfoCommand info(context, *DeviceTarget::parse(macText(Mac1)));
        Finished done(info);
        info.start();
        QTRY_COMPARE_WITH_TIMEOUT(done.count, 1, 2000);
        QCOMPARE(int(done.result.code), exitCode);
        QVERIFY2(done.result.error.startsWith(errorStart), qPrintable(done.result.error));
        // The limit has to reach the socket unchanged in all rows, the failing ones too.
        QCOMPARE(sockets.Udp->interfaces(), only);
    }

    void searchListsReadAndRefusedDevices()
    {
        FakeSocketFactory sockets;
        CtlContext context(sockets);
        context.collectMs = 50;
        SearchCommand search(context);
        Finished done(search);
        search.start();
        sockets.Udp->Inject(announce(Dev1, Mac1), QHostAddress(Dev1), 1901);
        sockets.Udp->Inject(announce(Dev2, Mac2), QHostAddress(Dev2), 1901);
        // Each read of the loop is answered as it goes out.
        int answered = 0;
        // The condition is polled and answers a read as a side effect. Two frames belong to the
        // search itself, so the first read makes Sent 3 long and gets One's record; the second
        // makes it 4 and gets the password error. The lambda returns false to keep the polling
        // going until the command has finished.
        QTRY_VERIFY_WITH_TIMEOUT(done.count == 1 || (sockets.Udp->Sent.size() >= 3 + answered && [&] {
            sockets.Udp->Inject(answered == 0 ? record(Mac1, "One") : PswdErr,
                                QHostAddress(answered == 0 ? Dev1 : Dev2), 1901);
            ++answered;
            return false;
        }()), 5000);
        QCOMPARE(done.result.code, ExitCode::Done);
        const QJsonArray devices = done.result.json.value(QStringLiteral("devices")).toArray();
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("One"));
        QCOMPARE(devices.at(0).toObject().value(QStringLiteral("login")).toString(), QStringLiteral("ok"));
        // A device that refuses the login is still listed, by the MAC from its announcement, and
        // does not turn the exit code into an error.
        QCOMPARE(devices.at(1).toObject().value(QStringLiteral("mac")).toString(), macText(Mac2));
        QCOMPARE(devices.at(1).toObject().value(QStringLiteral("login")).toString(), QStringLiteral("refused"));
    }

    // Two controllers on one address and one whose static address lies
    // outside its card's /24: both listed, each naming the other, the third
    // not reachable; the text says the same. Rows: which card the PC has
    // (none known: no device is judged outside).
    void searchReportsAddressMarks_data()
    {
        QTest::addColumn<bool>("cardKnown");
        QTest::newRow("card with its subnet") << true;
        QTest::newRow("no card known") << false;
    }
    void searchReportsAddressMarks()
    {
        QFETCH(bool, cardKnown);
        FakeSocketFactory sockets;
        if (cardKnown) {
            NetInterface eth0;
            eth0.name = QStringLiteral("eth0");
            eth0.up = eth0.running = eth0.canBroadcast = true;
            eth0.addresses << InterfaceAddress{QHostAddress(QStringLiteral("10.66.0.1")),
                                               QHostAddress(QStringLiteral("10.66.0.255")), 24};
            sockets.Interfaces << eth0;
        }
        CtlContext context(sockets);
        context.collectMs = 60000; // ended by hand below
        SearchCommand search(context);
        Finished done(search);
        search.start();
        const Bytes6 mac3{0xD8, 0xB0, 0x4C, 0, 0, 3};
        // Datagrams arrive by way of eth0, the name of the card above, also in the row where that
        // card is not known.
        const auto inject = [&](const QByteArray &bytes, const QString &peer) {
            sockets.Udp->Inject(bytes, QHostAddress(peer), 1901, QStringLiteral("eth0"));
        };
        inject(announce(Dev1, Mac1), Dev1);
        // Same address, other MAC: has to count as a second device, not as a repeat of the first.
        inject(announce(Dev1, Mac2), Dev1);
        inject(announce(Dev2, mac3), Dev2);
        Discovery &discovery = context.engine().discovery();
        // Ends the collecting window of 60 s at once; from here the test steps the reading itself.
        discovery.collectingEnded();
        const QList<QPair<QByteArray, QString>> answers{
            {staticRecord(Mac1, "Hall", "10.66.0.11"), Dev1},
            {staticRecord(Mac2, "Barn", "10.66.0.11"), Dev1},
            {staticRecord(mac3, "Yard", "192.168.5.5"), Dev2}};
        // The answers stand in the order of the announcements, one readNext() ahead of each.
        for (const auto &[bytes, peer] : answers) {
            discovery.readNext();
            inject(bytes, peer);
        }
        discovery.readNext(); // the loop ends
        QTRY_COMPARE_WITH_TIMEOUT(done.count, 1, 2000);
        QCOMPARE(done.result.code, ExitCode::Done);
        const QJsonArray devices = done.result.json.value(QStringLiteral("devices")).toArray();
        QCOMPARE(devices.size(), 3);
        QStringList seen;
        for (const QJsonValue &d : devices) {
            const QJsonObject o = d.toObject();
            QStringList others;
            for (const QJsonValue &m : o.value(QStringLiteral("conflictsWith")).toArray())
                others << m.toString();
            // One string per device keeps the comparison below readable. The first arg() call
            // fills %1 to %3 in one pass, the second fills the %4 that is left.
            seen << QStringLiteral("%1 %2 [%3] %4")
                        .arg(o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("address")).toString(),
                             others.join(QLatin1Char(',')))
                        .arg(o.value(QStringLiteral("reachable")).toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        }
        const QString notReachable = cardKnown ? QStringLiteral("false") : QStringLiteral("true");
        QCOMPARE(seen, (QStringList{"Hall 10.66.0.11 [D8:B0:4C:00:00:02] true", "Barn 10.66.0.11 [D8:B0:4C:00:00:01] true",
                                    "Yard 10.66.0.12 [] " + notReachable}));
        // Counts addresses, not devices: Hall and Barn together make one conflict.
        QCOMPARE(done.result.json.value(QStringLiteral("conflicts")).toInt(), 1);

        const QStringList &lines = done.result.lines;
        QVERIFY2(lines.at(1).startsWith(QLatin1String("Hall")) && lines.at(1).endsWith(QLatin1String(" [conflict]")),
                 qPrintable(lines.at(1)));
        QVERIFY2(lines.at(2).endsWith(QLatin1String(" [conflict]")), qPrintable(lines.at(2)));
        // Compared with cardKnown instead of just verified, so the mark must also be absent when
        // no card is known.
        QCOMPARE(lines.at(3).endsWith(QLatin1String(" [no route]")), cardKnown);
        QVERIFY(lines.contains(QStringLiteral(
            "Address conflict at 10.66.0.11: Hall (D8:B0:4C:00:00:01), Barn (D8:B0:4C:00:00:02)")));
        // Here the static address is the one named, since it is what lies outside the card's
        // subnet.
        QCOMPARE(lines.contains(QStringLiteral(
                     "Yard (D8:B0:4C:00:00:03) at 192.168.5.5: not reachable from this PC without a route")),
                 cardKnown);
        QCOMPARE(lines.last(), QStringLiteral("1 address conflict(s) found."));
    }

    void searchFindingNothingIsNotFound()
    {
        FakeSocketFactory sockets;
        CtlContext context(sockets);
        // Nothing is injected, so the window runs out by itself; 20 ms keeps that short.
        context.collectMs = 20;
        SearchCommand search(context);
        Finished done(search);
        search.start();
        QTRY_COMPARE_WITH_TIMEOUT(done.count, 1, 2000);
        QCOMPARE(done.result.code, ExitCode::NotFound);
        QVERIFY(done.result.json.value(QStringLiteral("devices")).toArray().isEmpty());
    }

    void aMacIsFoundAtItsAnnouncement()
    {
        FakeSocketFactory sockets;
        CtlContext context(sockets);
        context.collectMs = 60000; // the answer must end the search, not the window
        InfoCommand info(context, *DeviceTarget::parse(macText(Mac2)));
        Finished done(info);
        info.start();
        sockets.Udp->Inject(announce(Dev1, Mac1), QHostAddress(Dev1), 1901);
        // The announcement of another MAC must not set off a read.
        QCOMPARE(sockets.Udp->Sent.size(), 2); // search frame and module keyword only
        sockets.Udp->Inject(announce(Dev2, Mac2), QHostAddress(Dev2), 1901);
        QCOMPARE(sockets.Udp->Sent.size(), 3);
        ParamFrame read;
        QCOMPARE(parseParamFrame(sockets.Udp->Sent.last().Bytes, &read), ParamFrameCheck::Ok);
        QCOMPARE(read.command, quint8(UdpCmdReadParam));
        QCOMPARE(read.mac, Mac2);
        // The wanted device is found, so the search has to stop although its window of 60 s is
        // still open.
        QVERIFY(!context.engine().discovery().isSearching());
        // Another device's record is not the answer.
        sockets.Udp->Inject(record(Mac1, "One"), QHostAddress(Dev1), 1901);
        QCOMPARE(done.count, 0);
        sockets.Udp->Inject(record(Mac2, "Two"), QHostAddress(Dev2), 1901);
        QCOMPARE(done.count, 1);
        QCOMPARE(done.result.code, ExitCode::Done);
        const QJsonObject d = done.result.json.value(QStringLiteral("device")).toObject();
        QCOMPARE(d.value(QStringLiteral("name")).toString(), QStringLiteral("Two"));
        QCOMPARE(d.value(QStringLiteral("address")).toString(), Dev2);
        // A reply timer left running could report a time-out for a command that has already ended.
        QVERIFY(!context.engine().udpLink().replyTimerActive());
    }

    // An answer that is not the acknowledgement means the device was reached but did not do it:
    // DeviceError. NotFound is kept for silence.
    void answersEndConfigCommands_data()
    {
        QTest::addColumn<QByteArray>("answer"); // empty: the reply time-out
        QTest::addColumn<int>("exitCode");
        QTest::newRow("ack") << Ack << int(ExitCode::Done);
        QTest::newRow("password") << PswdErr << int(ExitCode::DeviceError);
        QTest::newRow("other error") << QByteArray::fromHex("FF010345") << int(ExitCode::DeviceError);
        QTest::newRow("checksum") << QByteArray::fromHex("4517") << int(ExitCode::DeviceError);
        QTest::newRow("time-out") << QByteArray() << int(ExitCode::NotFound);
    }
    void answersEndConfigCommands()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, exitCode);
        RestartOfDevice1 r;
        ParamFrame frame;
        // Makes sure the answer below meets the restart itself and not an earlier frame.
        QCOMPARE(parseParamFrame(r.sockets.Udp->Sent.last().Bytes, &frame), ParamFrameCheck::Ok);
        QCOMPARE(frame.command, quint8(UdpCmdRestart));
        if (answer.isEmpty())
            r.context.engine().udpLink().replyTimedOut();
        else
            r.sockets.Udp->Inject(answer, QHostAddress(Dev1), 1901);
        QCOMPARE(r.done.count, 1);
        QCOMPARE(int(r.done.result.code), exitCode);
        // Checks both directions: exit code 0 comes without an error text, every other code with
        // one.
        QCOMPARE(r.done.result.error.isEmpty(), exitCode == 0);
    }

    // Status replies carry no MAC: one from another address is not the
    // answer of the device the command talks to.
    void answersOfOtherDevicesAreNotTaken_data()
    {
        QTest::addColumn<QByteArray>("stray");
        QTest::newRow("ack") << Ack;
        QTest::newRow("password") << PswdErr;
        QTest::newRow("other error") << QByteArray::fromHex("FF010345");
    }
    void answersOfOtherDevicesAreNotTaken()
    {
        QFETCH(QByteArray, stray);
        RestartOfDevice1 r;
        r.sockets.Udp->Inject(stray, QHostAddress(Dev2), 1901);
        QCOMPARE(r.done.count, 0);
        // The right answer must still be taken afterwards: the stray one may neither end the
        // command nor use up its wait.
        r.sockets.Udp->Inject(Ack, QHostAddress(Dev1), 1901);
        QCOMPARE(r.done.count, 1);
        QCOMPARE(r.done.result.code, ExitCode::Done);
    }

    // Another device's datagram stops the link's reply timer; the command
    // still ends once the reply time-out has run out, instead of waiting
    // for ever.
    void aStrayDatagramDoesNotFreezeACommand()
    {
        RestartOfDevice1 r;
        r.sockets.Udp->Inject(announce(Dev2, Mac2), QHostAddress(Dev2), 1901);
        // Confirms the situation under test: the link's own timer is off, so something else has to
        // end the command.
        QVERIFY(!r.context.engine().udpLink().replyTimerActive());
        QCOMPARE(r.done.count, 0);
        // Waits for the real time-out, with 2 s to spare, as calling replyTimedOut() by hand would
        // bypass what is tested.
        QTRY_COMPARE_WITH_TIMEOUT(r.done.count, 1, DeviceUdpLink::ReplyTimeoutMs + 2000);
        QCOMPARE(r.done.result.code, ExitCode::NotFound);
    }

    void saveUsesTheCredentialsJustWritten()
    {
        FakeSocketFactory sockets;
        CtlContext context(sockets);
        // Writes a new user and password; the final true asks for the save after the write.
        SetCommand set(context, *DeviceTarget::parse(macText(Mac1)),
                       {{QStringLiteral("user"), QStringLiteral("op")}, {QStringLiteral("password"), QStringLiteral("n3w")}},
                       true);
        Finished done(set);
        set.start();
        sockets.Udp->Inject(announce(Dev1, Mac1), QHostAddress(Dev1), 1901);
        sockets.Udp->Inject(record(Mac1, "One"), QHostAddress(Dev1), 1901);
        ParamFrame write;
        QCOMPARE(parseParamFrame(sockets.Udp->Sent.last().Bytes, &write), ParamFrameCheck::Ok);
        QCOMPARE(write.command, quint8(UdpCmdWriteParam));
        // The device still has the old login at this point, so the write frame must carry it while
        // the new one travels in the payload.
        QCOMPARE(untilFirstZero(bufToStr(write.userName)), QStringLiteral("admin"));
        // Lays the payload over the start of a full record, which keeps the record's length, so
        // fromBytes() can read the fields back even if the payload is shorter.
        const auto written = DeviceParamRecord::fromBytes(record(Mac1, "One").replace(0, write.payload.size(), write.payload));
        QVERIFY(written);
        QCOMPARE(untilFirstZero(bufToStr(written->username)), QStringLiteral("op"));
        // A field the command was not asked to change must go back as it was read. The part before
        // the first zero is taken because the field is padded.
        QCOMPARE(written->modName().section(QChar(0), 0, 0), QStringLiteral("One"));
        sockets.Udp->Inject(Ack, QHostAddress(Dev1), 1901);
        ParamFrame save;
        QCOMPARE(parseParamFrame(sockets.Udp->Sent.last().Bytes, &save), ParamFrameCheck::Ok);
        QCOMPARE(save.command, quint8(UdpCmdSaveRestart));
        // With the write acknowledged the device knows the new login, and the old one would be
        // refused here.
        QCOMPARE(untilFirstZero(bufToStr(save.userName)), QStringLiteral("op"));
        QCOMPARE(untilFirstZero(bufToStr(save.password)), QStringLiteral("n3w"));
        sockets.Udp->Inject(Ack, QHostAddress(Dev1), 1901);
        QCOMPARE(done.count, 1);
        QCOMPARE(done.result.code, ExitCode::Done);
        QCOMPARE(done.result.json.value(QStringLiteral("saved")).toBool(), true);
        // The new password is never part of a result.
        QVERIFY(!done.result.lines.join(QString()).contains(QLatin1String("n3w")));
    }

    void watchReportsEachInputChange()
    {
        FakeSocketFactory sockets;
        CtlContext context(sockets);
        IoRequest request;
        request.action = IoRequest::Action::Watch;
        request.intervalMs = 10;
        // The target is an address, not a MAC, so no search is needed and the TCP socket exists as
        // soon as start() returns.
        IoCommand watch(context, *DeviceTarget::parse(Dev1), request);
        Finished done(watch);
        QSignalSpy notes(&watch, &Command::note);
        watch.start();
        FakeClientSocket *io = sockets.Tcp.at(0);
        QCOMPARE(io->host(), Dev1);
        io->AcceptConnection();
        // The read sequence: 1 output, 2 inputs, no PWM; all off.
        io->Arrive(QByteArray::fromHex("FE010200"));
        io->Arrive(QByteArray::fromHex("8A00"));
        io->Arrive(QByteArray::fromHex("9400"));
        io->Arrive(QByteArray::fromHex("A4"));
        // Waits for the note on the first full reading before changing an input; otherwise there
        // would be no earlier state to differ from.
        QTRY_VERIFY_WITH_TIMEOUT(notes.size() >= 1, 1000);
        // The second byte is a bit mask with input 1 in the lowest bit: 02 is binary 10, so input
        // 2 is on and input 1 stays off.
        io->Arrive(QByteArray::fromHex("9402"));
        QTRY_VERIFY_WITH_TIMEOUT(notes.size() >= 2, 1000);
        QVERIFY(notes.last().at(0).toString().contains(QLatin1String("input 2: on")));
        // Interrupting is the normal end of a watch, hence Done and not an error.
        watch.interrupt();
        QCOMPARE(done.count, 1);
        QCOMPARE(done.result.code, ExitCode::Done);
        const QJsonArray changes = done.result.json.value(QStringLiteral("changes")).toArray();
        // The first reading gave a note but is no change, so the list holds just the switch of
        // input 2.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).toObject().value(QStringLiteral("input")).toInt(), 2);
        QVERIFY(!io->isActive());
    }
};

// Guiless: the tests need an event loop for timers and the QTRY macros, but no display.
QTEST_GUILESS_MAIN(TestCtlCommands)
#include "tst_ctlcommands.moc"
