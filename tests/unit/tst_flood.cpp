// The test LAN's datagram flooder, without sockets: its hard limits and its
// refusal to aim anywhere but the test LAN, and the frames it makes.
#include <QtTest>

#include "FloodFrames.h"
#include "FloodOptions.h"
#include "protocol/udpframes.h"
#include "protocol/DeviceParamRecord.h"

using namespace flood;

class TestFlood : public QObject
{
    Q_OBJECT

private slots:
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("accepted");
        const QStringList base{"tarvex-flood", "--target", "10.66.0.1", "--sources", "100-199"};
        QTest::newRow("defaults, no valid records") << base + QStringList{"--valid-rate", "0"} << true;
        QTest::newRow("valid rate without valid sources") << base << false;
        QTest::newRow("with valid part") << base + QStringList{"--valid", "100-149", "--valid-rate", "100"} << true;
        QTest::newRow("target off the test LAN") << QStringList{"tarvex-flood", "--target", "10.66.1.1", "--sources", "100-199"} << false;
        QTest::newRow("target on another LAN") << QStringList{"tarvex-flood", "--target", "192.168.0.1", "--sources", "100-199"} << false;
        QTest::newRow("broadcast target") << QStringList{"tarvex-flood", "--target", "10.66.0.255", "--sources", "100-199"} << false;
        QTest::newRow("no target") << QStringList{"tarvex-flood", "--sources", "100-199"} << false;
        QTest::newRow("sources hold the target") << QStringList{"tarvex-flood", "--target", "10.66.0.120", "--sources", "100-199"} << false;
        QTest::newRow("rate over the cap") << base + QStringList{"--rate", QString::number(MaxRate + 1)} << false;
        QTest::newRow("rate at the cap") << base + QStringList{"--valid-rate", "0", "--rate", QString::number(MaxRate)} << true;
        QTest::newRow("longer than the cap") << base + QStringList{"--seconds", QString::number(MaxSeconds + 1)} << false;
        QTest::newRow("no time") << base + QStringList{"--seconds", "0"} << false;
        QTest::newRow("valid rate over the cap") << base + QStringList{"--valid", "100-149", "--valid-rate", QString::number(MaxValidRate + 1)} << false;
        QTest::newRow("valid takes every source") << base + QStringList{"--valid", "100-199"} << false;
    }

    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, accepted);
        FloodOptions o;
        QString error;
        QCOMPARE(ParseFloodOptions(args, o, error), accepted);
        QCOMPARE(error.isEmpty(), accepted);
        if (accepted) {
            QVERIFY(IsTestLanHost(o.target));
            QVERIFY(o.rate <= MaxRate && o.validRate <= MaxValidRate && o.seconds <= MaxSeconds);
        }
    }

    void testLanHosts_data()
    {
        QTest::addColumn<quint32>("address");
        QTest::addColumn<bool>("inside");
        QTest::newRow("10.66.0.1") << 0x0A420001u << true;
        QTest::newRow("10.66.0.254") << 0x0A4200FEu << true;
        QTest::newRow("10.66.0.0") << 0x0A420000u << false;
        QTest::newRow("10.66.0.255") << 0x0A4200FFu << false;
        QTest::newRow("10.66.1.1") << 0x0A420101u << false;
        QTest::newRow("127.0.0.1") << 0x7F000001u << false;
    }

    void testLanHosts()
    {
        QFETCH(quint32, address);
        QFETCH(bool, inside);
        QCOMPARE(IsTestLanHost(address), inside);
    }

    // The records a test counts are records to the tool, with their name.
    void validRecordIsARecord()
    {
        const QByteArray bytes = FloodFrames::ValidRecord(QStringLiteral("Flood-7"), {10, 66, 0, 107}, {0xD8, 0xB0, 0x4C, 1, 2, 3});
        QCOMPARE(classifyUdpReply(bytes).kind, UdpReply::ParamRecord);
        const auto record = DeviceParamRecord::fromBytes(bytes);
        QVERIFY(record);
        QCOMPARE(untilFirstZero(bufToStr(record->ucModName)), QStringLiteral("Flood-7"));
    }

    // Each kind of the flood is what it says, from the same seed the same bytes.
    void framesOfEachKind()
    {
        FloodFrames frames(42), again(42);
        for (int k = 0; k < KindCount; ++k) {
            for (int i = 0; i < 50; ++i) {
                const Datagram d = frames.make(Kind(k));
                QCOMPARE(d.bytes, again.make(Kind(k)).bytes);
                QVERIFY(d.bytes.size() <= 1472);
                QVERIFY(d.targetPort == 1901 || d.targetPort == 48899);
                const UdpReply::Kind seen = classifyUdpReply(d.bytes).kind;
                switch (Kind(k)) {
                case Kind::Announcement: QCOMPARE(seen, UdpReply::Announce); break;
                case Kind::RandomRecord: QCOMPARE(seen, UdpReply::ParamRecord); break;
                case Kind::StatusReply:
                    QVERIFY(seen == UdpReply::Ack || seen == UdpReply::OtherErr || seen == UdpReply::PswdErr);
                    break;
                // Shorter than the frame it was cut from: never a whole record.
                case Kind::TruncatedFrame:
                    QVERIFY(d.bytes.size() < DeviceParamRecord::Size);
                    QVERIFY(seen != UdpReply::ParamRecord && seen != UdpReply::Announce);
                    break;
                // Longer than an announcement or a status reply: one of them no more.
                case Kind::OverlongFrame:
                    QVERIFY(d.bytes.size() > AnnounceSize);
                    QVERIFY(seen != UdpReply::Announce);
                    break;
                // A configuration frame: the tool's own kind of datagram, no reply.
                case Kind::BadCheckSum:
                    QCOMPARE(quint8(d.bytes.at(0)), quint8(0xFF));
                    QVERIFY(seen != UdpReply::ParamRecord && seen != UdpReply::Announce);
                    break;
                case Kind::ModuleReply: QCOMPARE(d.targetPort, quint16(48899)); break;
                default: break;
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestFlood)
#include "tst_flood.moc"
