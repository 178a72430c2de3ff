// The search and the configuration frames without any window: the search
// phases and their timers, the read loop, what each controller datagram and
// module reply means, and the basic-settings write, through the fake UDP
// endpoint.

#include "FakeSockets.h"
#include "TestFrames.h"

#include "DeviceConfig.h"
#include "DeviceUdpLink.h"
#include "Discovery.h"
#include "protocol/udpframes.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A record that carries Mac1 as its own MAC whichever peer it is later sent from.
// unannouncedPeer() relies on that: a record from Dev2 still holds Mac1, yet the search must
// report a zero MAC.
QByteArray record(const QString &name)
{
    DeviceParamRecord r;
    strToFixedBuf(r.ucModName, name);
    r.ucUserMAC = Mac1;
    return r.toBytes();
}

} // namespace

// No test here waits for a timer. The phases move on because the test calls collectingEnded(),
// readNext() or replyTimedOut() itself, so each step can be checked before the next. Inject()
// hands a datagram over at once, while Queue() leaves it waiting until DeliverWaiting(), which is
// how a backlog is built.
class TestDiscovery : public QObject
{
    Q_OBJECT

private:
    // Not owned: the endpoint belongs to FLink, so this pointer is valid only from init() until
    // cleanup() resets the link.
    FakeUdpEndpoint *FUdp = nullptr;
    // Declared before FSearch, which is built on a reference to it. Members are destroyed in
    // reverse order, so the link outlives the search even without cleanup().
    std::unique_ptr<DeviceUdpLink> FLink;
    std::unique_ptr<Discovery> FSearch;
    // Given to the search as its read login and used again to build the expected frames, so a read
    // sent with other credentials fails the byte comparison.
    LogRecord FLogin = LogRecord::withCredentials(QStringLiteral("admin"), QStringLiteral("tesvo"));

    FakeUdpEndpoint &udp() { return *FUdp; }
    void datagram(const QByteArray &bytes, const QString &peer, quint16 port = ParamPort)
    {
        udp().Inject(bytes, QHostAddress(peer), port);
    }

private slots:
    // Builds the chain from the bottom up for each test: endpoint, link, search. Every test
    // therefore starts with open ports and no announcements.
    void init()
    {
        auto endpoint = std::make_unique<FakeUdpEndpoint>();
        // Taken before the move below, which leaves the local unique_ptr empty.
        FUdp = endpoint.get();
        FLink = std::make_unique<DeviceUdpLink>(std::move(endpoint));
        FSearch = std::make_unique<Discovery>(*FLink);
        FSearch->setReadLogin(FLogin);
        QVERIFY(FSearch->open());
        // One open call must ask for both ports, the controllers' and the modules', in this order.
        QCOMPARE(udp().Opens.last(), (QList<quint16>{1901, 48899}));
    }

    // Runs after every test, also a failed one. The search goes first because it refers to the
    // link, and the link takes the endpoint with it, so the raw pointer is cleared last.
    void cleanup()
    {
        FSearch.reset();
        FLink.reset();
        FUdp = nullptr;
    }

    // Starting tells the listeners first, then the search frame and the
    // module keyword leave; no reply timer runs yet.
    void startSendsFrameAndKeyword()
    {
        // Starts at -1 so that a signal that never comes differs from one that comes with nothing
        // sent yet, which gives 0.
        int sentWhenStarting = -1;
        connect(FSearch.get(), &Discovery::searchStarting, this, [&] { sentWhenStarting = int(udp().Sent.size()); });
        // Announced before the search, so the empty list checked below shows that starting a
        // search drops earlier announcements.
        datagram(announce(Dev2, Mac2), Dev2);
        QVERIFY(FSearch->startSearch());
        QCOMPARE(sentWhenStarting, 0);
        QVERIFY(FSearch->announcements().isEmpty());
        QCOMPARE(udp().Sent.size(), 2);
        QCOMPARE(udp().Sent.at(0).Host, QStringLiteral("255.255.255.255"));
        QCOMPARE(udp().Sent.at(0).Port, quint16(1901));
        QCOMPARE(udp().Sent.at(0).Bytes, QByteArray::fromHex("ff010102"));
        QCOMPARE(udp().Sent.at(1).Port, quint16(48899));
        QCOMPARE(udp().Sent.at(1).Bytes, QByteArray("HF-A11ASSISTHREAD"));
        QVERIFY(FSearch->isSearching());
        QVERIFY(FSearch->isCollecting());
        QVERIFY(!FLink->replyTimerActive());
    }

    // Announced controllers are read one per tick in arrival order, with
    // the read credentials; the tick after the last read ends the search.
    void readLoop()
    {
        QSignalSpy searching(FSearch.get(), &Discovery::searchingChanged);
        FSearch->startSearch();
        datagram(announce(Dev1, Mac1), Dev1);
        datagram(announce(Dev2, Mac2), Dev2);
        // Ends the collecting window by hand. With two announcements held, the search goes on to
        // reading instead of reporting that nothing was found.
        FSearch->collectingEnded();
        QVERIFY(!FSearch->isCollecting());
        QVERIFY(FSearch->isReading());
        // Drops the search frame and the keyword, so the counts below are of read frames only.
        udp().Sent.clear();
        FSearch->readNext();
        FSearch->readNext();
        QCOMPARE(udp().Sent.size(), 2);
        QCOMPARE(udp().Sent.at(0).Bytes, buildParamFrame(UdpCmdReadParam, Mac1, FLogin.usrName, FLogin.password));
        QCOMPARE(udp().Sent.at(1).Bytes, buildParamFrame(UdpCmdReadParam, Mac2, FLogin.usrName, FLogin.password));
        QVERIFY(FLink->replyTimerActive());
        QVERIFY(FSearch->isSearching());
        // The third tick finds no controller left. It sends nothing, which is why the count below
        // stays at 2, and it ends both the reading and the search.
        FSearch->readNext();
        QVERIFY(!FSearch->isSearching());
        QVERIFY(!FSearch->isReading());
        QCOMPARE(udp().Sent.size(), 2);
        QCOMPARE(searching.last().at(0).toBool(), false);
    }

    // A flood of announcements keeps only as many as the list can show,
    // so the read loop that follows ends.
    void announcementsBounded()
    {
        FSearch->startSearch();
        const int limit = Discovery::MaxAnnouncements;
        // Ties the search's limit to the device list's: announcements beyond it would be read for
        // entries that the list has no room for.
        QCOMPARE(limit, MaxDevListCount);
        for (int i = 0; i < limit + 200; ++i) {
            const QString peer = QStringLiteral("10.66.%1.%2").arg(i / 250).arg(i % 250 + 1);
            datagram(announce(peer, Mac1), peer);
        }
        QCOMPARE(FSearch->announcements().size(), limit);
        FSearch->collectingEnded();
        udp().Sent.clear();
        int ticks = 0;
        // The cap of twice the limit turns a loop that never ends into a failed check instead of a
        // hanging test.
        while (FSearch->isReading() && ticks < 2 * limit) {
            FSearch->readNext();
            ++ticks;
        }
        QVERIFY(!FSearch->isReading());
        // One read frame for each announcement kept; the 200 beyond the limit get none.
        QCOMPARE(udp().Sent.size(), limit);
        // The next search starts with none.
        FSearch->startSearch();
        QVERIFY(FSearch->announcements().isEmpty());
    }

    // What waited to be read when the search frame left cannot answer it: its
    // announcements and module replies do not count, its records still do.
    void whatWaitedBeforeTheFrameIsNoAnswer()
    {
        // Both spies must exist before anything is delivered, since a QSignalSpy records only what
        // is emitted after its creation.
        QSignalSpy records(FSearch.get(), &Discovery::recordReceived);
        QSignalSpy modules(FSearch.get(), &Discovery::moduleFound);
        // One datagram of each kind waits before the search starts. Queue() does not deliver them,
        // so the search first sees them after its frame has left.
        udp().Queue(announce(Dev1, Mac1), QHostAddress(Dev1), ParamPort);
        udp().Queue(record(QStringLiteral("Before")), QHostAddress(Dev1), ParamPort);
        udp().Queue(QByteArrayLiteral("10.66.0.99,ACCF23000099,Lamp"), QHostAddress(QStringLiteral("10.66.0.99")),
                    ModulePort);
        QVERIFY(FSearch->startSearch());
        // Arrived after the frame, read after what waited.
        udp().Queue(announce(Dev2, Mac2), QHostAddress(Dev2), ParamPort);
        // Delivers all four in the order queued: the announcement of Dev1 is passed over, the
        // record counts, the module reply is passed over, and the announcement of Dev2 counts
        // because it was queued after the frame.
        udp().DeliverWaiting();
        QCOMPARE(records.size(), 1);
        QCOMPARE(modules.size(), 0);
        QCOMPARE(FSearch->announcements().size(), 1);
        // The count of 1 alone would also fit the wrong announcement; the MAC shows that the later
        // one was kept.
        QCOMPARE(announceMac(FSearch->announcements().at(0)), Mac2);
        // Once through, a module reply counts again.
        datagram(QByteArrayLiteral("10.66.0.98,ACCF23000098,Fan"), QStringLiteral("10.66.0.98"), ModulePort);
        QCOMPARE(modules.size(), 1);
        // Nothing waited at this search: every announcement counts.
        QVERIFY(FSearch->startSearch());
        // Starting again dropped Dev2, so the single entry below is this one. A search that still
        // skipped datagrams from the earlier backlog would leave the list empty.
        datagram(announce(Dev1, Mac1), Dev1);
        QCOMPARE(FSearch->announcements().size(), 1);
    }

    // Answers may sit behind other datagrams on a busy computer: the window
    // and the read loop wait for them, for a bounded time.
    void phasesWaitForDatagramsStillToRead()
    {
        QSignalSpy nothing(FSearch.get(), &Discovery::nothingFound);
        QVERIFY(FSearch->startSearch());
        udp().Queue(announce(Dev1, Mac1), QHostAddress(Dev1), ParamPort);
        // The window is over and no announcement has been read, but one waits. Reporting "nothing
        // found" now would lose Dev1, so the search keeps collecting until a later call.
        FSearch->collectingEnded();
        QCOMPARE(nothing.size(), 0);
        QVERIFY(FSearch->isCollecting());
        udp().DeliverWaiting();
        FSearch->collectingEnded();
        QVERIFY(FSearch->isReading());
        FSearch->readNext();
        // The last read went out; another announcement still waits.
        udp().Queue(announce(Dev2, Mac2), QHostAddress(Dev2), ParamPort);
        udp().Sent.clear();
        // No controller is left to read, yet the queue is not empty. This tick neither sends nor
        // ends the loop.
        FSearch->readNext();
        QVERIFY(FSearch->isReading());
        QVERIFY(udp().Sent.isEmpty());
        udp().DeliverWaiting();
        // An announcement that arrives during reading joins the same loop, so Dev2 is read without
        // a new search.
        FSearch->readNext();
        QCOMPARE(udp().Sent.size(), 1);
        QCOMPARE(udp().Sent.at(0).Bytes, buildParamFrame(UdpCmdReadParam, Mac2, FLogin.usrName, FLogin.password));
        FSearch->readNext();
        QVERIFY(!FSearch->isSearching());
    }

    // A flood that never lets the queue empty ends the wait all the same.
    void waitingForDatagramsIsBounded()
    {
        QSignalSpy nothing(FSearch.get(), &Discovery::nothingFound);
        QVERIFY(FSearch->startSearch());
        // Never delivered, so the queue stays non-empty for the whole test and only the time limit
        // can end the wait.
        udp().Queue(QByteArray::fromHex("4512"), QHostAddress(Dev1), ParamPort);
        int ticks = 0;
        while (FSearch->isCollecting() && ticks < 1000) {
            FSearch->collectingEnded();
            ++ticks;
        }
        QCOMPARE(nothing.size(), 1);
        // Each call that still waits uses up one read interval, and one more call finds the time
        // spent and ends the window. If the limit were ten intervals, ten calls would wait and the
        // eleventh would end it.
        QCOMPARE(ticks, Discovery::MaxBacklogWaitMs / Discovery::ReadIntervalMs + 1);
        QVERIFY(!FSearch->isSearching());
    }

    // With neither announcements nor waiting datagrams, the end of the window is also the end of
    // the search: it reports once and never enters the reading phase.
    void nothingAnnounced()
    {
        QSignalSpy nothing(FSearch.get(), &Discovery::nothingFound);
        FSearch->startSearch();
        FSearch->collectingEnded();
        QCOMPARE(nothing.size(), 1);
        QVERIFY(!FSearch->isReading());
        QVERIFY(!FSearch->isSearching());
    }

    // A time-out ends the search for the button; the loop reads on.
    void timeOutDuringLoop()
    {
        QSignalSpy timedOut(FLink.get(), &DeviceUdpLink::timedOut);
        FSearch->startSearch();
        datagram(announce(Dev1, Mac1), Dev1);
        datagram(announce(Dev2, Mac2), Dev2);
        FSearch->collectingEnded();
        FSearch->readNext();
        // Stands in for the reply timer running out while Dev1's answer is outstanding.
        // isSearching() and isReading() part here: the first turns false, the second stays true
        // until the remaining controllers have been read.
        FLink->replyTimedOut();
        QCOMPARE(timedOut.size(), 1);
        QVERIFY(!FLink->replyTimerActive());
        QVERIFY(!FSearch->isSearching());
        QVERIFY(FSearch->isReading());
        FSearch->readNext();
        QCOMPARE(udp().Sent.last().Bytes, buildParamFrame(UdpCmdReadParam, Mac2, FLogin.usrName, FLogin.password));
    }

    // Sends that cannot leave: the search frame says so to the caller and
    // keeps the collecting window; a read stops the loop and reports.
    void sendFailures()
    {
        // A closed endpoint that also refuses to open makes every send fail with the fake's text
        // "in use".
        udp().close();
        udp().FailOpen = true;
        QVERIFY(!FSearch->startSearch());
        QCOMPARE(FLink->errorString(), QStringLiteral("in use"));
        // The window stays open although no frame left, while isSearching() stays false. Code that
        // needs to know whether a search is running must not take the one for the other.
        QVERIFY(FSearch->isCollecting());
        QVERIFY(!FSearch->isSearching());

        udp().FailOpen = false;
        // Opens the ports again and searches afresh, so that the second half fails at the read and
        // not at the search frame.
        QVERIFY(FSearch->open());
        FSearch->startSearch();
        datagram(announce(Dev1, Mac1), Dev1);
        FSearch->collectingEnded();
        udp().close();
        udp().FailOpen = true;
        QSignalSpy failed(FSearch.get(), &Discovery::readFailed);
        // The controller is known but its read cannot leave. One failed send ends the loop instead
        // of trying again at each tick, and the signal carries the link's error text.
        FSearch->readNext();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("in use"));
        QVERIFY(!FSearch->isReading());
        QVERIFY(!FSearch->isSearching());
    }

    // Why a search could not leave reaches the link as a kind of its own:
    // no interface up (or none of those the limit names) is not a socket
    // error. A broadcast that left went out of every selected interface.
    void searchSendFailureKinds_data()
    {
        QTest::addColumn<QStringList>("up");
        QTest::addColumn<QStringList>("limit");
        QTest::addColumn<bool>("open");
        // Enum values go through the table as int, so the enum needs no metatype declaration to be
        // a test column.
        QTest::addColumn<int>("failure");
        QTest::addColumn<QStringList>("through");
        using F = UdpEndpoint::SendFailure;
        const QStringList both{QStringLiteral("eth0"), QStringLiteral("eth1")};
        QTest::newRow("two networks") << both << QStringList() << true << int(F::None) << both;
        QTest::newRow("limited to one") << both << QStringList{QStringLiteral("eth1")} << true << int(F::None)
                                        << QStringList{QStringLiteral("eth1")};
        QTest::newRow("no network up") << QStringList() << QStringList() << true << int(F::NoNetwork) << QStringList();
        QTest::newRow("limit names none that is up")
            << both << QStringList{QStringLiteral("wlan0")} << true << int(F::NoNetwork) << QStringList();
        // Both interfaces are up here, so the closed ports are the only cause and the kind must be
        // Socket, not NoNetwork.
        QTest::newRow("ports taken") << both << QStringList() << false << int(F::Socket) << QStringList();
    }

    void searchSendFailureKinds()
    {
        QFETCH(QStringList, up);
        QFETCH(QStringList, limit);
        QFETCH(bool, open);
        QFETCH(int, failure);
        QFETCH(QStringList, through);
        // The interfaces and the limit must be in place before startSearch(), since the broadcast
        // picks its way out when it is sent.
        udp().UpInterfaces = up;
        FLink->setInterfaces(limit);
        if (!open) {
            udp().close();
            udp().FailOpen = true;
        }
        const bool sent = FSearch->startSearch();
        QCOMPARE(sent, failure == int(UdpEndpoint::SendFailure::None));
        QCOMPARE(int(FLink->sendFailure()), failure);
        // The fake keeps failed attempts in Sent too, with an empty interface list, so first() is
        // valid in every row. It is the search frame, which leaves before the module keyword.
        QCOMPARE(udp().Sent.first().Interfaces, through);
        // The search only counts as running once its frame left.
        QCOMPARE(FSearch->isSearching(), sent);
        if (!sent)
            QVERIFY(!FLink->errorString().isEmpty());
        // A later send that leaves clears the kind.
        if (!sent && open) {
            // Brings up an interface that no row had and lifts the limit, which removes the cause
            // in both NoNetwork rows. The "ports taken" row is left out because its endpoint still
            // refuses to open.
            udp().UpInterfaces = QStringList{QStringLiteral("wlan0")};
            FLink->setInterfaces({});
            QVERIFY(FSearch->startSearch());
            QCOMPARE(FLink->sendFailure(), UdpEndpoint::SendFailure::None);
        }
    }

    // The interface a datagram came in on goes with every report of it.
    void interfaceNamePassedOn()
    {
        FSearch->startSearch();
        QStringList seen;
        // The interface name is the last argument of all three signals. Each handler adds its kind
        // in front, so the final comparison checks the name, the signal and the order together.
        connect(FSearch.get(), &Discovery::recordReceived, this,
                [&](const QString &, const DeviceParamRecord &, const Bytes6 &, const QString &name) {
                    seen << QStringLiteral("record ") + name;
                });
        connect(FSearch.get(), &Discovery::passwordRejected, this,
                [&](const QString &, const std::optional<Bytes6> &, const QString &name) {
                    seen << QStringLiteral("password ") + name;
                });
        connect(FSearch.get(), &Discovery::moduleFound, this,
                [&](const QString &, const std::optional<QString> &, const std::optional<Bytes6> &, const QString &name) {
                    seen << QStringLiteral("module ") + name;
                });
        udp().Inject(record(QStringLiteral("Hall")), QHostAddress(Dev1), ParamPort, QStringLiteral("eth1"));
        udp().Inject(QByteArray::fromHex("ff010350"), QHostAddress(Dev2), ParamPort, QStringLiteral("eth0"));
        udp().Inject("10.66.0.14,ACCF23000004,Lamp", QHostAddress(QStringLiteral("10.66.0.14")), ModulePort,
                     QStringLiteral("enx1"));
        // An interface the system did not name arrives as an empty string, so the entry expected
        // is "record " with nothing after the blank. The record itself is still reported.
        udp().Inject(record(QStringLiteral("Yard")), QHostAddress(Dev2), ParamPort, QString());
        QCOMPARE(seen, (QStringList{QStringLiteral("record eth1"), QStringLiteral("password eth0"),
                                    QStringLiteral("module enx1"), QStringLiteral("record ")}));
    }

    // What each controller datagram means; every one stops the reply timer.
    void controllerDatagrams_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // What the handlers write down: "status", the Status value as a number, then the code. For
        // 451f the code is the second byte, 0x1f = 31. An empty text means that no signal came.
        QTest::addColumn<QString>("meaning");
        QTest::newRow("checksum") << QByteArray::fromHex("451f") << "status 2 31";
        QTest::newRow("ack") << QByteArray::fromHex("ff01034b") << "status 0 0";
        QTest::newRow("other") << QByteArray::fromHex("ff010545") << "status 1 0";
        QTest::newRow("password, announced") << QByteArray::fromHex("ff010350") << "password announced";
        QTest::newRow("record") << record(QStringLiteral("Hall")) << "record Hall announced";
        QTest::newRow("ignored status") << QByteArray::fromHex("ff010041") << "";
        QTest::newRow("ignored length") << QByteArray::fromHex("ff0100") << "";
    }

    void controllerDatagrams()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, meaning);
        // Makes Mac1 known for this address, so that the password and record rows can be reported
        // with it.
        datagram(announce(Dev1, Mac1), Dev1);
        QString seen;
        connect(FSearch.get(), &Discovery::statusReply, this,
                [&](Discovery::Status s, quint8 code, const QString &peer) {
                    // A failed QCOMPARE returns from this handler only. The text then stays empty
                    // and the comparison at the end fails as well.
                    QCOMPARE(peer, Dev1);
                    seen = QStringLiteral("status %1 %2").arg(int(s)).arg(code);
                });
        connect(FSearch.get(), &Discovery::passwordRejected, this, [&](const QString &peer, const std::optional<Bytes6> &mac) {
            QCOMPARE(peer, Dev1);
            seen = mac == Mac1 ? QStringLiteral("password announced") : QStringLiteral("password");
        });
        connect(FSearch.get(), &Discovery::recordReceived, this,
                [&](const QString &peer, const DeviceParamRecord &r, const Bytes6 &mac) {
                    QCOMPARE(peer, Dev1);
                    // The name comes from a fixed-size buffer, so its zero padding is removed
                    // before the comparison.
                    seen = QStringLiteral("record %1 %2").arg(r.modName().remove(QChar(0)), mac == Mac1 ? "announced" : "unknown");
                });
        // Sending a command starts the reply timer. It comes after the announcement, so the
        // datagram under test is the only one that can stop it, and the two ignored rows must do
        // so too.
        QVERIFY(FLink->sendParamFrame(UdpCmdRestart, Mac1, FLogin.usrName, FLogin.password));
        QVERIFY(FLink->replyTimerActive());
        datagram(bytes, Dev1);
        QCOMPARE(seen, meaning);
        QVERIFY(!FLink->replyTimerActive());
    }

    // A record or password failure from an address nobody announced.
    void unannouncedPeer()
    {
        // Both start with values the signals must overwrite: a MAC that is set has to become
        // empty, and a non-zero one has to become zero. A signal that never came would leave them
        // as they are and fail.
        std::optional<Bytes6> rejected = Bytes6{1};
        Bytes6 recordMac{1};
        connect(FSearch.get(), &Discovery::passwordRejected, this,
                [&](const QString &, const std::optional<Bytes6> &mac) { rejected = mac; });
        connect(FSearch.get(), &Discovery::recordReceived, this,
                [&](const QString &, const DeviceParamRecord &, const Bytes6 &mac) { recordMac = mac; });
        datagram(QByteArray::fromHex("ff010350"), Dev2);
        // This record carries Mac1, yet the MAC reported is zero: it comes from the announcements
        // kept for the address, not from the record.
        datagram(record(QStringLiteral("Yard")), Dev2);
        QVERIFY(!rejected.has_value());
        QCOMPARE(recordMac, Bytes6{});
    }

    // Datagrams from this computer and from other ports are dropped
    // without touching the reply timer.
    void ownAndOtherPortsIgnored()
    {
        QSignalSpy controller(FLink.get(), &DeviceUdpLink::controllerDatagram);
        // Starts the reply timer, which both datagrams below must leave running. Each holds a
        // valid acknowledgement, so only its origin can be the reason for dropping it.
        FLink->sendParamFrame(UdpCmdRestart, Mac1, FLogin.usrName, FLogin.password);
        datagram(QByteArray::fromHex("ff01034b"), QStringLiteral("127.0.0.1"));
        // The sender's address is fine, but 1902 is neither the controllers' port nor the
        // modules'.
        datagram(QByteArray::fromHex("ff01034b"), Dev1, 1902);
        QVERIFY(controller.isEmpty());
        QVERIFY(FLink->replyTimerActive());
    }

    // Module replies count only while searching, with what they hold.
    void moduleReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("searching");
        QTest::addColumn<QString>("found"); // "-": nothing reported
        QTest::newRow("module") << QByteArray("10.66.0.14,ACCF23000004,HF-LPB100") << true << "HF-LPB100 mac";
        // The name ends at the first blank, so "My Module" is reported as "My". The first field,
        // "x", is no address and does no harm: the peer reported is the one the datagram came
        // from.
        QTest::newRow("blank splits the name") << QByteArray("x,ACCF23000004,My Module") << true << "My mac";
        QTest::newRow("after the search") << QByteArray("10.66.0.14,ACCF23000004,HF") << false << "-";
        // The MAC and the name are judged apart: an unreadable MAC is reported as missing, and the
        // reply still counts.
        QTest::newRow("bad MAC keeps the name") << QByteArray("a,XYZ,Name") << true << "Name nomac";
        QTest::newRow("not a reply") << QByteArray("\x01\x02\x03", 3) << true << "-";
    }

    void moduleReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, searching);
        QFETCH(QString, found);
        if (searching)
            FSearch->startSearch();
        QString seen = QStringLiteral("-");
        connect(FSearch.get(), &Discovery::moduleFound, this,
                [&](const QString &peer, const std::optional<QString> &name, const std::optional<Bytes6> &mac) {
                    QCOMPARE(peer, QStringLiteral("10.66.0.14"));
                    // Both values are optional. A missing name would show as "?", and an empty MAC
                    // never equals the expected one, so it gives " nomac".
                    seen = name.value_or(QStringLiteral("?")) + (mac == Bytes6{0xAC, 0xCF, 0x23, 0, 0, 4} ? " mac" : " nomac");
                });
        datagram(reply, QStringLiteral("10.66.0.14"), ModulePort);
        QCOMPARE(seen, found);
    }

    // Qt's default coarse timers may be off by about 5 percent, so both timers must ask for
    // precision. The count matters as well: without it the loop would pass if it found no timers
    // at all.
    void searchTimersArePrecise()
    {
        for (QTimer *timer : FSearch->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
            QCOMPARE(timer->timerType(), Qt::PreciseTimer);
        QCOMPARE(FSearch->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
    }

    // A basic-settings write: refused checks and bad values send nothing and
    // leave the record; a good one sends the first 132 bytes.
    void basicSettingsWrite_data()
    {
        QTest::addColumn<QString>("http");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<int>("kind");
        QTest::newRow("good") << "8080" << "10.66.0.1" << int(DeviceConfig::WriteResult::Sent);
        // The HTTP port equals the 8000 that the test sets as the upnp field. Each value is valid
        // alone, so the check refuses the pair, unlike the next two rows, where a single field
        // cannot be read.
        QTest::newRow("equal ports") << "8000" << "10.66.0.1" << int(DeviceConfig::WriteResult::Refused);
        QTest::newRow("not a number") << "80x" << "10.66.0.1" << int(DeviceConfig::WriteResult::BadValue);
        QTest::newRow("bad gateway") << "8080" << "" << int(DeviceConfig::WriteResult::BadValue);
    }

    void basicSettingsWrite()
    {
        QFETCH(QString, http);
        QFETCH(QString, gateway);
        QFETCH(int, kind);
        DeviceConfig config(*FLink);
        auto rec = DeviceParamRecord::fromBytes(record(QStringLiteral("Hall")));
        QVERIFY(rec);
        // Starts from the record's own fields and then sets valid values, so only the port and the
        // gateway of the row decide the result.
        BasicFields fields = recordToBasicFields(*rec);
        fields.upnp = QStringLiteral("8000");
        fields.http = http;
        fields.devId = QStringLiteral("7");
        fields.devType = QStringLiteral("1");
        fields.user = QStringLiteral("admin");
        fields.psd = QStringLiteral("tesvo");
        fields.devName = QStringLiteral("Renamed");
        fields.mac = QStringLiteral("D8B04C000001");
        fields.staticIp = QStringLiteral("10.66.0.11");
        fields.gateway = gateway;
        fields.mask = QStringLiteral("255.255.255.0");
        const DeviceParamRecord before = *rec;
        udp().Sent.clear();
        // Takes the record by reference and changes it only when the frame is sent, hence the copy
        // made above for the rows that must leave it alone.
        const DeviceConfig::WriteResult result = config.writeBasicSettings(Mac1, FLogin, fields, *rec);
        QCOMPARE(int(result.kind), kind);
        if (kind == DeviceConfig::WriteResult::Sent) {
            QCOMPARE(rec->modName().remove(QChar(0)), QStringLiteral("Renamed"));
            QCOMPARE(udp().Sent.size(), 1);
            // The expected frame is built from the record after the write, so it must carry the
            // new values and not those read before.
            QCOMPARE(udp().Sent.at(0).Bytes,
                     buildParamFrame(UdpCmdWriteParam, Mac1, FLogin.usrName, FLogin.password, rec->writePrefix()));
        } else {
            QVERIFY(udp().Sent.isEmpty());
            QCOMPARE(rec->toBytes(), before.toBytes());
        }
        if (kind == DeviceConfig::WriteResult::Refused)
            QCOMPARE(result.refusal, BasicFieldsRefusal::EqualPorts);
    }

    // Each call sends exactly one frame with its own command, addressed to the MAC passed in. When
    // the send fails, the call returns false and errorString() passes on the link's text.
    void configFrames()
    {
        DeviceConfig config(*FLink);
        QVERIFY(config.readParameters(Mac2, FLogin));
        QVERIFY(config.saveAndRestart(Mac2, FLogin));
        QVERIFY(config.restart(Mac2, FLogin));
        QCOMPARE(udp().Sent.size(), 3);
        QCOMPARE(udp().Sent.at(0).Bytes, buildParamFrame(UdpCmdReadParam, Mac2, FLogin.usrName, FLogin.password));
        QCOMPARE(udp().Sent.at(1).Bytes, buildParamFrame(UdpCmdSaveRestart, Mac2, FLogin.usrName, FLogin.password));
        QCOMPARE(udp().Sent.at(2).Bytes, buildParamFrame(UdpCmdRestart, Mac2, FLogin.usrName, FLogin.password));
        udp().close();
        udp().FailOpen = true;
        QVERIFY(!config.restart(Mac2, FLogin));
        QCOMPARE(config.errorString(), QStringLiteral("in use"));
    }
};

// Runs the tests under a QCoreApplication: the timers have the application object they need, and
// no display is required.
QTEST_GUILESS_MAIN(TestDiscovery)
#include "tst_discovery.moc"
