// The tool's side of a session with two simulated controllers on the test LAN,
// built from the core's own frame builders. Runs inside the txhost namespace;
// e2e_lan.sh starts the simulators and hands their trace folder over in
// TARVEX_E2E_DIR. Every wait is bounded so a silent device fails, never hangs.

#include <QtTest>

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>

#include "E2ETrace.h"
#include "protocol/udpframes.h"
#include "protocol/DeviceParamRecord.h"
#include "protocol/ioframes.h"
#include "webimage/WebImage.h"

namespace {

constexpr int ReplyWaitMs = 3000;     // the tool's own reply time-out
// The tool's own address, by which exchange() drops the broadcasts that come back to it.
const QHostAddress HostIP(QStringLiteral("10.66.0.1"));
const QHostAddress Dev1IP(QStringLiteral("10.66.0.11"));
const QHostAddress Dev2IP(QStringLiteral("10.66.0.12"));
// Parameter frames are broadcast, so the MAC inside the frame, not the IP address, picks the
// controller that acts on it.
const Bytes6 Mac1{0xD8, 0xB0, 0x4C, 0x00, 0x00, 0x01};
const Bytes6 Mac2{0xD8, 0xB0, 0x4C, 0x00, 0x00, 0x02};
constexpr quint16 UpgradePort = 1902;

// Takes bytes written in groups, as in "FE 04 04 02", so that expected frames stay readable.
QByteArray hx(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Starts from six zero bytes, so whatever strToFixedBuf() leaves untouched goes out as zero and
// not as stack contents.
Bytes6 buf6(const QString &text)
{
    Bytes6 b{};
    strToFixedBuf(b, text);
    return b;
}

// Frames are compared in this form so that a mismatch prints as readable bytes. The hex fields of
// the traces are written the same way.
QString hexOf(const QByteArray &b)
{
    return QString::fromLatin1(b.toHex(' ').toUpper());
}

} // namespace

// Plays the tool with plain sockets and blocking waits, without a window. The slots run in the
// order declared and change the simulators as they go: writeThenReadBack() renames controller 2,
// so the read that expects Bench2 has to come before it, and tracesShowWhatWasSent() looks for
// frames of the earlier slots, so it has to stay last.
class TestE2ELan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void search();
    void readWithDefaultCredentials();
    void badPassword();
    void writeThenReadBack();
    void ioSequence();
    void upgrade1000Bytes();
    void restartWithEmptyCredentials();
    void tracesShowWhatWasSent();

private:
    // Sends one datagram to 255.255.255.255:1901 and collects the answers from
    // port 1901 (own broadcasts aside) until want arrived or the wait ran out.
    QList<QNetworkDatagram> exchange(const QByteArray &frame, int want);
    QByteArray readRecord(const Bytes6 &mac, const QString &user, const QString &password);
    // Reads exactly n bytes, or what arrived when the wait ran out.
    static QByteArray readBytes(QTcpSocket &s, int n);
    QJsonArray trace(const QString &name) const;

    QString m_dir;
    // One socket bound once and used for every UDP exchange, so exchange() has to clear out late
    // answers itself.
    QUdpSocket m_udp;
};

void TestE2ELan::initTestCase()
{
    m_dir = qEnvironmentVariable("TARVEX_E2E_DIR");
    QVERIFY2(!m_dir.isEmpty(), "TARVEX_E2E_DIR is not set; run this through e2e_lan.sh");
    // Frames must leave from port 1901 as well as go to it, hence the bind. ShareAddress lets
    // another socket that also shares the port be bound beside this one.
    QVERIFY2(m_udp.bind(QHostAddress::AnyIPv4, ParamPort, QUdpSocket::ShareAddress),
             qPrintable(m_udp.errorString()));
}

// A failed send gives just a warning; the caller notices it by getting fewer answers than it
// wanted. The list can also be longer than want, as everything already waiting is taken, so
// callers check its exact size.
QList<QNetworkDatagram> TestE2ELan::exchange(const QByteArray &frame, int want)
{
    // Answers that came too late for the previous exchange would otherwise be counted as answers
    // to this one.
    while (m_udp.hasPendingDatagrams())
        m_udp.receiveDatagram();
    const qint64 sent = m_udp.writeDatagram(frame, QHostAddress::Broadcast, ParamPort);
    if (sent != frame.size())
        qWarning() << "send failed:" << m_udp.errorString();
    QList<QNetworkDatagram> got;
    // One deadline for all the answers together, not one for each.
    QDeadlineTimer deadline(ReplyWaitMs);
    while (got.size() < want && !deadline.hasExpired()) {
        // Blocks on the socket itself, so no event loop is needed. The lower limit of 1 keeps the
        // time positive, since a negative one would mean waiting without end.
        if (!m_udp.hasPendingDatagrams())
            m_udp.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        while (m_udp.hasPendingDatagrams()) {
            const QNetworkDatagram d = m_udp.receiveDatagram();
            // The broadcast comes back with source port 1901 too, so the port alone cannot tell it
            // from an answer. The conversion lets an IPv4 address match when it is reported in its
            // IPv6-mapped form.
            if (d.senderPort() == ParamPort && !d.senderAddress().isEqual(HostIP, QHostAddress::ConvertV4MappedToIPv4))
                got.append(d);
        }
    }
    return got;
}

// Gives an empty array when nobody answers and otherwise the raw reply, which can be the four-byte
// refusal as well as a full record. Callers tell them apart by size or content.
QByteArray TestE2ELan::readRecord(const Bytes6 &mac, const QString &user, const QString &password)
{
    const QList<QNetworkDatagram> r = exchange(buildParamFrame(UdpCmdReadParam, mac, buf6(user), buf6(password)), 1);
    return r.isEmpty() ? QByteArray() : r.first().data();
}

// TCP may deliver one reply in several pieces or two replies in one, so this gathers until n bytes
// are there.
QByteArray TestE2ELan::readBytes(QTcpSocket &s, int n)
{
    QByteArray got;
    QDeadlineTimer deadline(ReplyWaitMs);
    while (got.size() < n && !deadline.hasExpired()) {
        if (s.bytesAvailable() == 0)
            s.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        // Reads no more than what is still wanted; further bytes stay in the socket for the next
        // call.
        got.append(s.read(n - got.size()));
    }
    return got;
}

QJsonArray TestE2ELan::trace(const QString &name) const
{
    return ReadTraceJson(m_dir + QLatin1Char('/') + name);
}

void TestE2ELan::search()
{
    const QByteArray frame = searchFrame();
    // The last byte is the sum of the two before it, 01 + 01 = 02.
    QCOMPARE(frame, hx("FF 01 01 02"));
    QList<QNetworkDatagram> answers = exchange(frame, 2);
    QCOMPARE(answers.size(), 2);
    // The two controllers may answer in either order. Sorting by address makes index 0 controller
    // 1.
    std::sort(answers.begin(), answers.end(), [](const QNetworkDatagram &a, const QNetworkDatagram &b) {
        return a.senderAddress().toIPv4Address() < b.senderAddress().toIPv4Address();
    });
    // The 15 bytes spelled out below and these 21 zeros make 36, the 0x24 in the second byte. 0A
    // 42 00 0B in the frame is 10.66.0.11.
    const QByteArray tail(21, '\0');
    QCOMPARE(hexOf(answers[0].data()), hexOf(hx("FF 24 01 00 00 0A 42 00 0B D8 B0 4C 00 00 01") + tail));
    QCOMPARE(hexOf(answers[1].data()), hexOf(hx("FF 24 01 00 00 0A 42 00 0C D8 B0 4C 00 00 02") + tail));
    for (const QNetworkDatagram &a : answers) {
        QCOMPARE(classifyUdpReply(a.data()).kind, UdpReply::Announce);
        // The address a controller announces has to be the one it really sends from.
        QCOMPARE(announceIp(a.data()), QHostAddress(a.senderAddress().toIPv4Address()).toString());
    }
    QCOMPARE(announceMac(answers[1].data()), Mac2);
}

void TestE2ELan::readWithDefaultCredentials()
{
    const QByteArray r = readRecord(Mac2, QStringLiteral("admin"), QStringLiteral("tesvo"));
    QCOMPARE(r.size(), DeviceParamRecord::Size);
    const auto rec = DeviceParamRecord::fromBytes(r);
    QVERIFY(rec);
    QCOMPARE(untilFirstZero(rec->modName()), QStringLiteral("Bench2"));
    QCOMPARE(rec->ucUserMAC, Mac2);
    QCOMPARE(rec->countsText(), QStringLiteral("8 / 8 / 2"));
    // The record holds the address in reversed byte order, hence the Rev conversion.
    QCOMPARE(ipToStrRev(rec->ulStaticIP), QStringLiteral("10.66.0.12"));
}

// The same read is refused with one pair of credentials and answered with another, so the two
// results show that the controller checks them. FF 01 03 50 is the refusal.
void TestE2ELan::badPassword()
{
    // Controller 1 has other credentials than the tool's defaults.
    QCOMPARE(hexOf(readRecord(Mac1, QStringLiteral("admin"), QStringLiteral("tesvo"))), QStringLiteral("FF 01 03 50"));
    const QByteArray r = readRecord(Mac1, QString(), QString());
    QCOMPARE(r.size(), DeviceParamRecord::Size);
    // The name starts at byte 21 of the record. The length of 7 takes the closing zero into the
    // comparison, so a longer name that begins with Bench1 would fail.
    QCOMPARE(r.mid(21, 7), QByteArray("Bench1\0", 7));
}

// Reads the record first and changes two fields in it, so the rest goes back to the controller as
// it was.
void TestE2ELan::writeThenReadBack()
{
    auto rec = DeviceParamRecord::fromBytes(readRecord(Mac2, QStringLiteral("admin"), QStringLiteral("tesvo")));
    QVERIFY(rec);
    strToFixedBuf(rec->ucModName, QStringLiteral("Lab-2"));
    rec->usHTTPServerPort = strToBuf2(QStringLiteral("8080"));
    const QByteArray frame = buildParamFrame(UdpCmdWriteParam, Mac2, buf6(QStringLiteral("admin")),
                                             buf6(QStringLiteral("tesvo")), rec->writePrefix());
    // The second byte counts what lies between it and the final check byte: 0x56 is 86, and with
    // FF, the length and the check byte that makes 89.
    QCOMPARE(frame.size(), 89);
    QCOMPARE(quint8(frame.at(1)), quint8(0x56));
    const QList<QNetworkDatagram> ack = exchange(frame, 1);
    QCOMPARE(ack.size(), 1);
    QCOMPARE(hexOf(ack[0].data()), QStringLiteral("FF 01 05 4B"));

    const QByteArray back = readRecord(Mac2, QStringLiteral("admin"), QStringLiteral("tesvo"));
    QCOMPARE(back.size(), DeviceParamRecord::Size);
    // The new name is one character shorter than Bench2. Comparing all 16 bytes of the field shows
    // that no old character was left behind it.
    QCOMPARE(back.mid(21, 16), QByteArray("Lab-2") + QByteArray(11, '\0'));
    QCOMPARE(hexOf(back.mid(6, 2)), QStringLiteral("90 1F"));   // 8080, low byte first
}

void TestE2ELan::ioSequence()
{
    QTcpSocket s;
    s.connectToHost(Dev1IP, DefaultGPIOPort);
    QVERIFY2(s.waitForConnected(ReplyWaitMs), qPrintable(s.errorString()));

    struct Step
    {
        QByteArray request;
        QByteArray reply;
    };
    // Each request with the reply expected, in an order that matters, since the output commands
    // change what is read at the end. 8A 05 is binary 101, outputs 1 and 3 on. A4 carries a duty
    // and a frequency per channel: 32 03 E8 is 50 % at 1000, 19 36 B0 is 25 % at 14000.
    const QList<Step> steps{
        {iotFrame(IOTReqReadCounts), hx("FE 04 04 02")},
        {iotFrame(IOTReqReadOutputs), hx("8A 05")},
        {iotFrame(IOTReqReadInputs), hx("94 0A")},
        {iotFrame(IOTReqReadPWM), hx("A4 32 03 E8 19 36 B0")},
        {iotOutputFrame(1, true), hx("82 02 01")},
        {iotOutputFrame(2, false), hx("81 03 00")},
        {iotPwmFrequencyFrame(1, 14000), hx("B2 02 36 B0")},
        {iotPwmDutyFrame(0, 75), hx("A2 01 4B")},
    };
    // Checks the frame builders apart from the device. They count from 0 and the wire from 1, so
    // iotOutputFrame(1, true) becomes 02 02.
    QCOMPARE(steps[0].request + steps[1].request + steps[2].request + steps[3].request, hx("7E 0A 14 24"));
    QCOMPARE(steps[4].request, hx("02 02"));
    QCOMPARE(steps[6].request, hx("32 02 36 B0"));
    for (const Step &st : steps) {
        // The data goes out while readBytes() waits, and the next request is not sent until this
        // reply has been read.
        s.write(st.request);
        QCOMPARE(hexOf(readBytes(s, int(st.reply.size()))), hexOf(st.reply));
    }
    // Configure and save leave together; each gets its own reply.
    const QByteArray config = iotConfigFrame(8, 8, 2) + iotFrame(IOTReqSaveConfig);
    QCOMPARE(config, hx("72 08 08 02 7A"));
    s.write(config);
    // Five bytes are two replies, four for the configuration and one for the save.
    QCOMPARE(hexOf(readBytes(s, 5)), QStringLiteral("F2 08 08 02 FA"));
    s.write(iotFrame(IOTReqReadCounts));
    QCOMPARE(hexOf(readBytes(s, 4)), QStringLiteral("FE 08 08 02"));
    // Outputs 1 and 3 were on; the steps above switched 2 on and 3 off, which leaves 1 and 2,
    // binary 11. The new counts did not clear them.
    s.write(iotFrame(IOTReqReadOutputs));
    QCOMPARE(hexOf(readBytes(s, 2)), QStringLiteral("8A 03"));   // outputs 1 and 2
}

// Builds a real image from a one-page folder, sends it in two blocks and compares what the
// controller stored. Each block waits for the acknowledgement that repeats its number.
void TestE2ELan::upgrade1000Bytes()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile page(folder.filePath(QStringLiteral("index.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    // 964 bytes of page give an image of exactly 1000 bytes, the image format adding 36.
    QByteArray html(964, '\0');
    // The pattern has 14 characters with its line feed, so the remainder never reaches the closing
    // zero.
    for (int i = 0; i < html.size(); ++i)
        html[i] = "<p>tarvex</p>\n"[i % 14];
    page.write(html);
    // The page has to be closed before the image is built, or bytes still in the buffer would not
    // be in it.
    page.close();
    const WebImageResult built = makeWebImage(folder.path());
    QVERIFY(built.ok());
    const QByteArray image = built.webImage;
    QCOMPARE(image.size(), 1000);

    // An image left from an earlier upload would let the final comparison pass without this one
    // having worked.
    QFile::remove(m_dir + QStringLiteral("/image2.bin"));
    QTcpSocket s;
    s.connectToHost(Dev2IP, UpgradePort);
    QVERIFY2(s.waitForConnected(ReplyWaitMs), qPrintable(s.errorString()));
    s.write(QByteArray(6, char(0xFF)));
    QCOMPARE(hexOf(readBytes(s, 4)), QStringLiteral("AA AA AA AA"));
    // Block 0 carries 512 bytes, block 1 the remaining 488.
    s.write(hx("00 03 00 00") + image.left(512));
    QCOMPARE(hexOf(readBytes(s, 4)), QStringLiteral("00 04 00 00"));
    // The second block is the remaining 1000 - 512 = 488 bytes, with block number 1 in its header.
    s.write(hx("00 03 00 01") + image.mid(512));
    QCOMPARE(hexOf(readBytes(s, 4)), QStringLiteral("00 04 00 01"));

    // There is no wait here: the file has to be complete by the time the last block is
    // acknowledged.
    QFile written(m_dir + QStringLiteral("/image2.bin"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), image);
}

void TestE2ELan::restartWithEmptyCredentials()
{
    const QByteArray frame = buildParamFrame(UdpCmdRestart, Mac1, Bytes6{}, Bytes6{});
    // 0x13 is 19: the command byte and three fields of six bytes for MAC, user and password.
    QCOMPARE(hexOf(frame), QStringLiteral("FF 13 02 D8 B0 4C 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 EA"));
    const QList<QNetworkDatagram> r = exchange(frame, 1);
    QCOMPARE(r.size(), 1);
    QCOMPARE(hexOf(r[0].data()), QStringLiteral("FF 01 02 4B"));
    // Both controllers receive the broadcast; the answer has to come from the one whose MAC is in
    // the frame.
    QVERIFY(r[0].senderAddress().isEqual(Dev1IP, QHostAddress::ConvertV4MappedToIPv4));
}

void TestE2ELan::tracesShowWhatWasSent()
{
    const QJsonArray sim1 = trace(QStringLiteral("sim1.jsonl"));
    const QJsonArray sim2 = trace(QStringLiteral("sim2.jsonl"));
    QVERIFY(!sim1.isEmpty() && !sim2.isEmpty());

    // Compares all three fields as exact text, so the bytes must be given in upper case with
    // single blanks, as the traces write them.
    const auto has = [](const QJsonArray &lines, const QString &transport, const QString &dir, const QString &hex) {
        for (const QJsonValue &v : lines) {
            const QJsonObject o = v.toObject();
            if (o.value("transport").toString() == transport && o.value("dir").toString() == dir
                && o.value("hex").toString() == hex)
                return true;
        }
        return false;
    };
    // The restart exactly as sent, its password field masked.
    QVERIFY(has(sim1, "udp", "in", "FF 13 02 D8 B0 4C 00 00 01 00 00 00 00 00 00 ** ** ** ** ** ** EA"));
    QVERIFY(has(sim1, "tcp", "in", "7E"));
    QVERIFY(has(sim1, "tcp", "out", "A4 32 03 E8 19 36 B0"));
    QVERIFY(has(sim2, "tcp", "in", "FF FF FF FF FF FF"));
    QVERIFY(has(sim2, "tcp", "out", "00 04 00 01"));
    // Controller 2 saw the frames for controller 1 and left them alone.
    bool ignored = false;
    // Broadcasting hands each frame to both controllers, so controller 2 has to log the ones meant
    // for the other MAC and do nothing more.
    for (const QJsonValue &v : sim2) {
        if (v.toObject().value("meaning").toString().contains("D8 B0 4C 00 00 01, another device, ignored"))
            ignored = true;
    }
    QVERIFY(ignored);
    // No password in clear text: "tesvo" never appears.
    for (const QJsonArray &lines : {sim1, sim2}) {
        for (const QJsonValue &v : lines)
            QVERIFY(!v.toObject().value("hex").toString().contains("74 65 73 76 6F"));
    }
}

// Sockets and files need no windows, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestE2ELan)
#include "tst_e2e_lan.moc"
