// One configuration frame and its answer: which answers end an exchange and
// how, which ones are not its own, and that no wait outlasts the reply
// time-out even when the link's own timer is stopped by another device.

#include "FakeSocketFactory.h"
#include "TestFrames.h"

#include "ConfigExchange.h"
#include "DeviceEngine.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QByteArray AckReply = QByteArray::fromHex("ff01054b");
const QByteArray OtherErrReply = QByteArray::fromHex("ff010545");
const QByteArray PasswordReply = QByteArray::fromHex("ff010350");
const QByteArray CheckErrReply = QByteArray::fromHex("451f");

// The two ports differ and are both valid, so a write built from this record passes the checks.
// The refusal rows then need to change just one field. The MAC is what sets Mac1's record apart
// from Mac2's.
DeviceParamRecord deviceRecord(const Bytes6 &mac)
{
    DeviceParamRecord r;
    r.usLocationURLPort = strToBuf2(QStringLiteral("1900"));
    r.usHTTPServerPort = strToBuf2(QStringLiteral("80"));
    strToFixedBuf(r.ucModName, QStringLiteral("One"));
    r.ucUserMAC = mac;
    return r;
}

// What an exchange ended with, as its signals told it.
enum class Ended { Waiting, Record, Ack, Failed };

} // namespace

// The exchange runs against a real DeviceEngine whose sockets are fakes. A test starts a request
// with begin(), hands in the reply with answer(), and reads the outcome from signals and
// isWaiting().
class TestConfigExchange : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeSocketFactory> FSockets;
    // The engine is made from the sockets and the exchange from parts of the engine, so the
    // declaration order matters: members are destroyed in reverse, the exchange first.
    std::unique_ptr<DeviceEngine> FEngine;
    std::unique_ptr<ConfigExchange> FExchange;
    const LogRecord FLogin = LogRecord::withCredentials(QStringLiteral("admin"), QStringLiteral("tesvo"));

    FakeUdpEndpoint &udp() { return *FSockets->Udp; }
    // The peer is the sender's address as the exchange sees it. Tests compare results straight
    // after this call without running an event loop, so they rely on the reply being handled
    // before it returns.
    void answer(const QByteArray &bytes, const QString &peer) { udp().Inject(bytes, QHostAddress(peer), ParamPort); }

    // An empty peer means the device's address is not known. The result tells whether the request
    // was started. A kind other than read, save or write starts a restart.
    bool begin(const QString &kind, const QString &peer = {})
    {
        if (kind == QLatin1String("read"))
            return FExchange->readParameters(Mac1, FLogin, peer);
        if (kind == QLatin1String("save"))
            return FExchange->saveAndRestart(Mac1, FLogin, peer);
        if (kind == QLatin1String("write")) {
            // The fields come from the record itself, so the values agree with it and nothing is
            // refused.
            DeviceParamRecord record = deviceRecord(Mac1);
            return FExchange->writeBasicSettings(Mac1, FLogin, recordToBasicFields(record), record, peer);
        }
        return FExchange->restart(Mac1, FLogin, peer);
    }

private slots:
    // Qt Test runs this before every data row, so each row starts with an empty Sent list and an
    // idle exchange. The engine must exist before udp() is used, because making it is what sets
    // the factory's Udp endpoint.
    void init()
    {
        FSockets = std::make_unique<FakeSocketFactory>();
        FEngine = std::make_unique<DeviceEngine>(*FSockets);
        QVERIFY(FEngine->discovery().open());
        FExchange = std::make_unique<ConfigExchange>(FEngine->udpLink(), FEngine->discovery(), FEngine->config());
    }

    void cleanup()
    {
        // Users go before what they use: the exchange, then the engine, then the sockets.
        FExchange.reset();
        FEngine.reset();
        FSockets.reset();
    }

    void answers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("reply"); // empty: the link's reply time-out
        QTest::addColumn<int>("ended");
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("code");
        // A status of -1 means the row makes no claim about it, and its code is then not compared
        // either. The failure column counts only in rows that end as Failed.
        const int none = -1;
        const auto failed = [](ConfigExchange::Failure::Kind k) { return int(k); };
        using K = ConfigExchange::Failure::Kind;
        using S = Discovery::Status;
        QTest::newRow("read: the record") << "read" << deviceRecord(Mac1).toBytes() << int(Ended::Record) << none << none << 0;
        // The frame is well formed, but its MAC is Mac2's while the read asked for Mac1, so the
        // wait goes on.
        QTest::newRow("read: another device's record") << "read" << deviceRecord(Mac2).toBytes() << int(Ended::Waiting) << none << none << 0;
        QTest::newRow("read: an ack is no answer") << "read" << AckReply << int(Ended::Waiting) << none << none << 0;
        QTest::newRow("read: error") << "read" << OtherErrReply << int(Ended::Failed) << failed(K::DeviceError) << int(S::OtherError) << 0;
        QTest::newRow("read: password") << "read" << PasswordReply << int(Ended::Failed) << failed(K::PasswordRejected) << none << 0;
        QTest::newRow("write: ack") << "write" << AckReply << int(Ended::Ack) << none << none << 0;
        // The expected code 0x1f is the second byte of CheckErrReply.
        QTest::newRow("write: checksum") << "write" << CheckErrReply << int(Ended::Failed) << failed(K::DeviceError) << int(S::CheckError) << 0x1f;
        QTest::newRow("save: ack") << "save" << AckReply << int(Ended::Ack) << none << none << 0;
        QTest::newRow("restart: ack") << "restart" << AckReply << int(Ended::Ack) << none << none << 0;
        QTest::newRow("restart: a record is no answer") << "restart" << deviceRecord(Mac1).toBytes() << int(Ended::Waiting) << none << none << 0;
        QTest::newRow("restart: time-out") << "restart" << QByteArray() << int(Ended::Failed) << failed(K::NoAnswer) << none << 0;
    }
    void answers()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, reply);
        QFETCH(int, ended);
        QFETCH(int, failure);
        QFETCH(int, status);
        QFETCH(int, code);
        // A spy records only what is emitted after it is made, so all three come before begin().
        QSignalSpy records(FExchange.get(), &ConfigExchange::recordRead);
        QSignalSpy acks(FExchange.get(), &ConfigExchange::acknowledged);
        QSignalSpy failures(FExchange.get(), &ConfigExchange::failed);
        QVERIFY(begin(kind));
        QVERIFY(FExchange->isWaiting());
        QCOMPARE(udp().Sent.size(), 1);
        // Calling the time-out directly spares the row the real waiting time.
        if (reply.isEmpty())
            FEngine->udpLink().replyTimedOut();
        else
            answer(reply, Dev1);
        // All three counts are checked in every row, so a wrong or extra signal fails as surely as
        // a missing one. For "write: ack" they must be 0, 1 and 0.
        QCOMPARE(records.size(), ended == int(Ended::Record) ? 1 : 0);
        QCOMPARE(acks.size(), ended == int(Ended::Ack) ? 1 : 0);
        QCOMPARE(failures.size(), ended == int(Ended::Failed) ? 1 : 0);
        QCOMPARE(FExchange->isWaiting(), ended == int(Ended::Waiting));
        // A timer left running could report a time-out for an exchange that is already over.
        if (ended != int(Ended::Waiting))
            QVERIFY(!FEngine->udpLink().replyTimerActive());
        if (ended == int(Ended::Failed)) {
            const auto f = failures.first().first().value<ConfigExchange::Failure>();
            QCOMPARE(int(f.kind), failure);
            if (status >= 0) {
                QCOMPARE(int(f.status), status);
                QCOMPARE(int(f.statusCode), code);
            }
        }
        // Once ended, a second answer is nobody's.
        if (ended != int(Ended::Waiting)) {
            answer(AckReply, Dev1);
            answer(OtherErrReply, Dev1);
            QCOMPARE(acks.size() + failures.size() + records.size(), 1);
        }
    }

    // Status replies carry no MAC: with the device's address known, one
    // from another address is not the device's; without it, any one is.
    void statusRepliesByPeer_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("known");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("ends");
        const QList<std::pair<const char *, QByteArray>> replies{
            {"ack", AckReply}, {"error", OtherErrReply}, {"checksum", CheckErrReply}, {"password", PasswordReply}};
        // Four replies with three senders each give twelve rows.
        for (const auto &[name, bytes] : replies) {
            QTest::addRow("%s from the device", name) << bytes << Dev1 << Dev1 << true;
            QTest::addRow("%s from another device", name) << bytes << Dev1 << Dev2 << false;
            QTest::addRow("%s, address not known", name) << bytes << QString() << Dev2 << true;
        }
    }
    void statusRepliesByPeer()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, known);
        QFETCH(QString, from);
        QFETCH(bool, ends);
        QSignalSpy acks(FExchange.get(), &ConfigExchange::acknowledged);
        QSignalSpy failures(FExchange.get(), &ConfigExchange::failed);
        QVERIFY(begin(QStringLiteral("restart"), known));
        answer(reply, from);
        // The sum serves every row: the ack raises the first count, the other three replies the
        // second.
        QCOMPARE(acks.size() + failures.size(), ends ? 1 : 0);
        QCOMPARE(FExchange->isWaiting(), !ends);
        // Ignoring a stranger must leave the wait intact. The count of one also shows that a
        // stranger's ack was not counted earlier.
        if (!ends) {
            // The device's own answer still ends it.
            answer(AckReply, Dev1);
            QCOMPARE(acks.size(), 1);
        }
    }

    // Values the write's checks refuse: nothing goes out, no signal comes,
    // and failure() says which check.
    void refusedWriteSendsNothing_data()
    {
        QTest::addColumn<QString>("http");
        QTest::addColumn<int>("kind");
        QTest::addColumn<BasicFieldsRefusal>("refusal");
        // The record's location port is 1900 too, so the two ports collide.
        QTest::newRow("same ports") << "1900" << int(ConfigExchange::Failure::Kind::CheckRefused)
                                    << BasicFieldsRefusal::EqualPorts;
        // 70000 is above 65535, the highest port number.
        QTest::newRow("port too large") << "70000" << int(ConfigExchange::Failure::Kind::CheckRefused)
                                        << BasicFieldsRefusal::HttpPortOver;
        // The second character is a letter, so the text fails as a number before any port rule
        // applies, and the refusal stays None.
        QTest::newRow("not a number") << "8o" << int(ConfigExchange::Failure::Kind::BadValue) << BasicFieldsRefusal::None;
    }
    void refusedWriteSendsNothing()
    {
        QFETCH(QString, http);
        QFETCH(int, kind);
        QFETCH(BasicFieldsRefusal, refusal);
        QSignalSpy failures(FExchange.get(), &ConfigExchange::failed);
        DeviceParamRecord record = deviceRecord(Mac1);
        // The bytes are kept to show that a refused write leaves the caller's record as it was.
        const QByteArray before = record.toBytes();
        BasicFields fields = recordToBasicFields(record);
        fields.http = http;
        QVERIFY(!FExchange->writeBasicSettings(Mac1, FLogin, fields, record));
        QVERIFY(udp().Sent.isEmpty());
        QVERIFY(!FExchange->isWaiting());
        // The caller learns of the refusal from the false result and asks failure() for the
        // reason, as no signal is sent.
        QCOMPARE(int(FExchange->failure().kind), kind);
        QCOMPARE(FExchange->failure().refusal, refusal);
        if (kind == int(ConfigExchange::Failure::Kind::BadValue))
            QVERIFY(!FExchange->failure().detail.isEmpty());
        QCOMPARE(record.toBytes(), before);
        QCOMPARE(failures.size(), 0);
    }

    // Any datagram on the configuration port stops the link's reply timer;
    // the exchange still ends when the reply time-out has run out.
    void aStrayDatagramDoesNotMakeTheWaitEndless()
    {
        QSignalSpy failures(FExchange.get(), &ConfigExchange::failed);
        QVERIFY(begin(QStringLiteral("restart")));
        answer(announce(Dev2, Mac2), Dev2);
        // This proves the premise: with the link's timer stopped, the end has to come from the
        // exchange's own time limit.
        QVERIFY(!FEngine->udpLink().replyTimerActive());
        QVERIFY(FExchange->isWaiting());
        // This waits in real time with the event loop running. The extra 2000 ms is slack for a
        // slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, DeviceUdpLink::ReplyTimeoutMs + 2000);
        QCOMPARE(int(failures.first().first().value<ConfigExchange::Failure>().kind),
                 int(ConfigExchange::Failure::Kind::NoAnswer));
        QVERIFY(!FExchange->isWaiting());
    }
};

QTEST_GUILESS_MAIN(TestConfigExchange)
#include "tst_configexchange.moc"
