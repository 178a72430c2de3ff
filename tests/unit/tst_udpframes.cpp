/*
 * Checks the byte layout of the UDP frames in both directions: frames are built and compared with
 * literal bytes, parsed back into their fields, and damaged to see which error comes out. Replies
 * are sorted into kinds by classifyUdpReply, which looks at a datagram's length and, for most
 * lengths, at its head or status bytes. The tests work on byte arrays alone, with no socket and no
 * shared state, so they can run in any order.
 */
#include <QtTest>

#include "protocol/udpframes.h"
#include "protocol/DeviceParamRecord.h"

// The "kind" column below stores this enum in a QVariant, which needs the type known to Qt's
// meta-type system.
Q_DECLARE_METATYPE(UdpReply::Kind)

class TestUdpFrames : public QObject
{
    Q_OBJECT

private slots:
    void checksum_data();
    void checksum();
    void searchFrame();
    void restartFrameExample();
    void writeFrame();
    void parseRoundTrip();
    void parseRejects_data();
    void parseRejects();
    void classify_data();
    void classify();
    void announce();
};

// The checksum is the sum of the bytes, cut to the low 8 bits. For "wraps", 0xFF + 0x02 = 0x101
// leaves 0x01; for "long", 600 * 255 = 153000 leaves 168 (0xA8).
void TestUdpFrames::checksum_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("sum");
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("search") << QByteArray::fromHex("0101") << 0x02;
    QTest::newRow("wraps") << QByteArray::fromHex("ff02") << 0x01;
    QTest::newRow("long") << QByteArray(600, char(0xFF)) << int((600 * 255) & 0xFF);
}

void TestUdpFrames::checksum()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, sum);
    QCOMPARE(int(frameCheckSum(bytes)), sum);
}

void TestUdpFrames::searchFrame()
{
    // The :: is needed because the test method of the same name hides the free function. The last
    // byte, 0x02, is 0x01 + 0x01: the leading 0xFF is not summed.
    QCOMPARE(::searchFrame(), QByteArray::fromHex("ff010102"));
}

void TestUdpFrames::restartFrameExample()
{
    // Without a payload a frame is 0xFF, length, command, three 6-byte fields and the checksum: 1
    // + 1 + 1 + 18 + 1 = 22. The length byte 0x13 = 19 counts the command and the three fields.
    // The sum from the length byte on is 0x1EA, so the frame ends in 0xEA.
    const QByteArray f = buildParamFrame(UdpCmdRestart, Bytes6{0xD8, 0xB0, 0x4C, 0, 0, 1}, Bytes6{}, Bytes6{});
    QCOMPARE(f.size(), 22);
    QCOMPARE(f, QByteArray::fromHex("ff1302d8b04c000001") + QByteArray(12, '\0') + QByteArray::fromHex("ea"));
}

void TestUdpFrames::writeFrame()
{
    QByteArray raw(DeviceParamRecord::Size, '\0');
    // Marks inside the first 67 bytes, the part writePrefix gives. Index 66 is its last byte, so a
    // prefix one byte short would be noticed.
    raw[21] = 'X';
    raw[66] = char(0x77);
    const auto rec = DeviceParamRecord::fromBytes(raw);
    const Bytes6 user{'a', 'd', 'm', 'i', 'n', 0};
    const Bytes6 pwd{'t', 'e', 's', 'v', 'o', 0};
    const QByteArray f = buildParamFrame(UdpCmdWriteParam, Bytes6{1, 2, 3, 4, 5, 6}, user, pwd, rec->writePrefix());
    // The 67 payload bytes add to both sizes: 22 + 67 = 89 for the frame and 19 + 67 = 86 = 0x56
    // for the length byte. The MAC starts at 3, the user name at 9, the password at 15, the
    // payload at 21, and the checksum is at 88.
    QCOMPARE(f.size(), 89);
    QCOMPARE(quint8(f.at(1)), quint8(0x56));
    QCOMPARE(f.mid(9, 6), QByteArray("admin\0", 6));
    QCOMPARE(f.mid(21, 67), raw.left(67));
    QCOMPARE(quint8(f.at(88)), frameCheckSum(f.mid(1, 87)));
    // The checksum covers the payload: changing a payload byte changes it.
    QByteArray other = raw;
    other[66] = char(0x78);
    const QByteArray g = buildParamFrame(UdpCmdWriteParam, Bytes6{1, 2, 3, 4, 5, 6}, user, pwd, other.left(67));
    // The outer quint8 keeps the comparison right when the sum wraps from 0xFF to 0x00.
    QCOMPARE(quint8(g.at(88)), quint8(quint8(f.at(88)) + 1));
}

void TestUdpFrames::parseRoundTrip()
{
    const Bytes6 mac{0xD8, 0xB0, 0x4C, 0, 0, 1};
    const QByteArray payload("payload-bytes");
    const QByteArray f = buildParamFrame(UdpCmdWriteParam, mac, Bytes6{'u'}, Bytes6{'p'}, payload);
    ParamFrame p;
    QCOMPARE(parseParamFrame(f, &p), ParamFrameCheck::Ok);
    QCOMPARE(p.command, quint8(UdpCmdWriteParam));
    QCOMPARE(p.mac, mac);
    QCOMPARE(p.userName, (Bytes6{'u'}));
    QCOMPARE(p.password, (Bytes6{'p'}));
    QCOMPARE(p.payload, payload);
}

void TestUdpFrames::parseRejects_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("result");
    QByteArray good = buildParamFrame(UdpCmdReadParam, Bytes6{1, 2, 3, 4, 5, 6}, Bytes6{}, Bytes6{});
    QByteArray badSum = good;
    badSum[21] = char(quint8(badSum.at(21)) + 1);
    // Byte 1 is part of the sum, so this frame's checksum is stale too. BadForm is still expected,
    // which means the form is judged before the checksum.
    QByteArray badLen = good;
    badLen[1] = 0x14;
    QTest::newRow("search frame is short") << ::searchFrame() << int(ParamFrameCheck::BadForm);
    QTest::newRow("bad checksum") << badSum << int(ParamFrameCheck::BadCheckSum);
    QTest::newRow("length byte wrong") << badLen << int(ParamFrameCheck::BadForm);
    QTest::newRow("cut") << good.left(21) << int(ParamFrameCheck::BadForm);
}

void TestUdpFrames::parseRejects()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, result);
    // The output pointer may be null when only the verdict is wanted, at least for frames that are
    // refused.
    QCOMPARE(int(parseParamFrame(frame, nullptr)), result);
}

void TestUdpFrames::classify_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<UdpReply::Kind>("kind");
    QTest::addColumn<int>("code");
    // In a 4-byte reply the first two bytes must be FF 01 and the last one selects the kind; byte
    // 2 is neither checked nor returned as the code.
    QTest::newRow("ack any byte 2") << QByteArray::fromHex("ff01034b") << UdpReply::Ack << 0;
    QTest::newRow("other error") << QByteArray::fromHex("ff010545") << UdpReply::OtherErr << 0;
    QTest::newRow("password") << QByteArray::fromHex("ff010350") << UdpReply::PswdErr << 0;
    QTest::newRow("bad second byte") << QByteArray::fromHex("ff02004b") << UdpReply::Ignored << 0;
    QTest::newRow("unknown status") << QByteArray::fromHex("ff010041") << UdpReply::Ignored << 0;
    // A 2-byte reply starting with 0x45 is the one kind here that carries a code, taken from its
    // second byte.
    QTest::newRow("checksum error") << QByteArray::fromHex("451f") << UdpReply::CheckErr << 0x1F;
    QTest::newRow("two bytes other") << QByteArray::fromHex("461f") << UdpReply::Ignored << 0;
    QByteArray ann(36, '\0');
    // The second byte, 0x24, is 36, the length of the whole announcement.
    ann[0] = char(0xFF); ann[1] = 0x24; ann[2] = 0x01;
    QTest::newRow("announce") << ann << UdpReply::Announce << 0;
    QByteArray badAnn = ann;
    badAnn[2] = 0x02;
    QTest::newRow("announce wrong head") << badAnn << UdpReply::Ignored << 0;
    // This length alone makes a parameter record: the bytes have no header to recognise, so any
    // check on content would lose records.
    QTest::newRow("record arbitrary bytes") << QByteArray(287, char(0x5A)) << UdpReply::ParamRecord << 0;
    QTest::newRow("other length") << QByteArray(3, char(0xFF)) << UdpReply::Ignored << 0;
    QTest::newRow("empty") << QByteArray() << UdpReply::Ignored << 0;
}

void TestUdpFrames::classify()
{
    QFETCH(QByteArray, datagram);
    QFETCH(UdpReply::Kind, kind);
    QFETCH(int, code);
    const UdpReply r = classifyUdpReply(datagram);
    QCOMPARE(r.kind, kind);
    QCOMPARE(int(r.code), code);
}

void TestUdpFrames::announce()
{
    const Bytes6 mac{0xD8, 0xB0, 0x4C, 0x11, 0x22, 0x33};
    const QByteArray a = buildAnnounce(Bytes4{192, 168, 0, 7}, mac);
    QCOMPARE(a.size(), 36);
    QCOMPARE(classifyUdpReply(a).kind, UdpReply::Announce);
    QCOMPARE(announceIp(a), QStringLiteral("192.168.0.7"));
    QCOMPARE(announceMac(a), mac);
    // Input cut too short yields an empty address or an all-zero MAC, so callers can tell it from
    // a real announcement.
    QVERIFY(announceIp(a.left(8)).isEmpty());
    QCOMPARE(announceMac(a.left(14)), Bytes6{});
}

QTEST_GUILESS_MAIN(TestUdpFrames)
#include "tst_udpframes.moc"
