/*
 * Drives a simulated device in memory, without sockets or an event loop of its own: raw request
 * bytes go in, and the reply bytes are compared with literals. Helpers build the requests, the web
 * images and a fixed device set-up, and data tables feed most tests. A device keeps its state
 * between calls, so where several requests go to one device their order counts; later requests
 * read back what earlier ones changed. The upgrade tests feed a byte stream in pieces and then
 * announce the quiet time themselves. The rest covers image checking, masked hex output, option
 * parsing and the control commands.
 */
#include <QtTest>

#include "SimDevice.h"
#include "SimOptions.h"
#include "SimUpgrade.h"
#include "protocol/udpframes.h"

using namespace sim;

namespace {

// Spaces are there for reading and are taken out before decoding, so "FF 01" gives two bytes.
QByteArray hx(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The buffer starts as zeros, so a text shorter than 6 bytes leaves defined bytes behind it:
// "admin" gives five letters and a zero.
Bytes6 buf6(const QString &text)
{
    Bytes6 b{};
    strToFixedBuf(b, text);
    return b;
}

// The two addresses differ in the last byte alone, so a device that compared less than the whole
// MAC would fail the tests with Mac2.
const Bytes6 Mac1{0xD8, 0xB0, 0x4C, 0x00, 0x00, 0x01};
const Bytes6 Mac2{0xD8, 0xB0, 0x4C, 0x00, 0x00, 0x02};

// 4 outputs (1 and 3 ON), 4 inputs (2 and 4 ON), PWM 50 % at 1000 and 25 % at 14000.
TSimConfig benchConfig()
{
    // User and password are not set here. The tests rely on the defaults of TSimConfig being the
    // admin/tesvo that frame() sends; if those defaults change, frame() has to change with them.
    TSimConfig c;
    c.name = QStringLiteral("Bench1");
    c.mac = Mac1;
    c.ip = Bytes4{10, 66, 0, 11};
    c.outputs = 4;
    c.inputs = 4;
    c.pwms = 2;
    // Lists run from output 1 upwards, and the replies carry them as bits from the lowest up:
    // outputs 1 and 3 read as 05, inputs 2 and 4 as 0A. Many expected replies below are worked out
    // from these two values.
    c.outputStates = {true, false, true, false};
    c.inputStates = {false, true, false, true};
    c.pwm = {PwmRecord::make(50, 1000), PwmRecord::make(25, 14000)};
    return c;
}

// Without further arguments this is a request the bench device accepts. Layout: FF, length,
// command, MAC at 3..8, user at 9..14, password at 15..20, payload from 21, checksum last; 22
// bytes when there is no payload.
QByteArray frame(quint8 command, const Bytes6 &mac = Mac1, const QString &user = QStringLiteral("admin"),
                 const QString &password = QStringLiteral("tesvo"), QByteArrayView payload = {})
{
    return buildParamFrame(command, mac, buf6(user), buf6(password), payload);
}

// The second byte is the size of the whole answer: 5 + 4 + 6 + 21 = 36 = 0x24. Changing the number
// of zeros means changing that byte too.
QByteArray announce(const char *ipHex, const char *macHex)
{
    QByteArray a = hx("FF 24 01 00 00") + hx(ipHex) + hx(macHex);
    a.append(QByteArray(21, '\0'));
    return a;
}

// A web image laid out file after file, directory at the end, entry of file 0 last.
QByteArray makeImage(const QList<QPair<QByteArray, QByteArray>> &files)
{
    // e ends up as the offset behind the last data byte: 4 for the header, then for each file its
    // name, a zero and its data.
    qint64 e = 4;
    for (const auto &f : files)
        e += f.first.size() + 1 + f.second.size();
    // Goes up to the next multiple of 4 and adds a full 4 when e is one already, so there are 1 to
    // 4 padding bytes: 980 gives 984, 8 gives 12.
    const qint64 d = e + 4 - e % 4;
    const qint64 size = d + 16 * files.size();
    // Filled with zeros, which supplies the end of each name and the padding; neither is written
    // later.
    QByteArray img(size, '\0');
    // Numbers in the image have the low byte first, unlike the block numbers of the transfer.
    const auto put32 = [&img](qint64 at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            img[at + i] = char(quint8(v >> (8 * i)));
    };
    // The header points to the last 16 bytes, the entry of file 0, where the chain of entries
    // starts.
    put32(0, quint32(ImageBase + size - 16));
    qint64 at = 4;
    for (int i = 0; i < files.size(); ++i) {
        // Entries run backwards from the end. With two files in 52 bytes, file 0 has its entry at
        // 36 and file 1 at 20.
        const qint64 entry = size - 16 * (i + 1);
        // First field: address of the next file's entry, or 0 to end the chain. Then come the
        // addresses of name and data, and the data size.
        put32(entry, i + 1 < files.size() ? quint32(ImageBase + size - 16 * (i + 2)) : 0);
        put32(entry + 4, quint32(ImageBase + at));
        // Replaces as many bytes as it inserts, so the image keeps its size and the offsets
        // already written stay right.
        img.replace(at, files[i].first.size(), files[i].first);
        at += files[i].first.size() + 1;
        put32(entry + 8, quint32(ImageBase + at));
        put32(entry + 12, quint32(files[i].second.size()));
        img.replace(at, files[i].second.size(), files[i].second);
        at += files[i].second.size();
    }
    return img;
}

// A block is 00 03, the number with its high byte first, then the data. With 512 data bytes it is
// full; fewer, even none, mark the last block.
QByteArray block(int number, QByteArrayView data)
{
    QByteArray b = hx("00 03");
    b.append(char(quint8(number >> 8)));
    b.append(char(quint8(number & 0xFF)));
    b.append(data);
    return b;
}

// Same number layout as block(), with 00 04 in front and nothing behind.
QByteArray ack(int number)
{
    QByteArray a = hx("00 04");
    a.append(char(quint8(number >> 8)));
    a.append(char(quint8(number & 0xFF)));
    return a;
}

// 1000 bytes: one file /index.html with 964 data bytes (E = 980, D = 984).
QByteArray image1000()
{
    // 4 + 11 + 1 + 964 = 980, padded to 984, plus one entry of 16 makes 1000.
    QByteArray data(964, '\0');
    // The letters repeat every 26 bytes and 512 is no multiple of 26, so a block stored at the
    // wrong place changes the image and is noticed.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char('a' + i % 26);
    return makeImage({{"/index.html", data}});
}

} // namespace

// Qt Test runs the private slots, and a slot ending in _data fills the table for the slot of the
// same name without that ending. The test function then runs once per row, so state set up inside
// it does not pass from row to row.
class TestSim : public QObject
{
    Q_OBJECT

private slots:
    void paramDatagram_data();
    void paramDatagram();
    void readAnswersTheRecord();
    void writeTakesEffectNowAndSurvivesOnlyWhenSaved();
    void newMACIsUsedAfterRestart();
    void ioRequests_data();
    void ioRequests();
    void faults_data();
    void faults();
    void ioConfigurationSurvivesRestartOnlyWhenSaved();
    void takeIORequests_data();
    void takeIORequests();
    void upgradeTransfer_data();
    void upgradeTransfer();
    void upgradeErrors_data();
    void upgradeErrors();
    void checkWebImage_data();
    void checkWebImage();
    void moduleReply();
    void passwordsMasked_data();
    void passwordsMasked();
    void options_data();
    void options();
    void controlCommands_data();
    void controlCommands();
};

void TestSim::paramDatagram_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    const QByteArray ours = announce("0A 42 00 0B", "D8 B0 4C 00 00 01");
    // The checksum is the low byte of the sum of everything after FF, here 01 + 01 = 02. With a
    // wrong one the device answers 45 and the checksum it expected.
    QTest::newRow("search") << hx("FF 01 01 02") << ours;
    QTest::newRow("search, wrong checksum") << hx("FF 01 01 03") << hx("45 02");
    QTest::newRow("general search to this MAC") << frame(UdpCmdSearch, Mac1, {}, {}) << ours;
    // Short answers are FF 01, the command and a result: 4B for done, 50 for refused credentials,
    // 45 for a request it cannot carry out. A frame for another MAC gets no answer at all.
    QTest::newRow("read, wrong password") << frame(UdpCmdReadParam, Mac1, "admin", "wrong") << hx("FF 01 03 50");
    QTest::newRow("read, wrong user") << frame(UdpCmdReadParam, Mac1, "root") << hx("FF 01 03 50");
    QTest::newRow("read, another MAC") << frame(UdpCmdReadParam, Mac2) << QByteArray();
    // A restart with empty credentials: this device has a password.
    QTest::newRow("restart, empty credentials")
        << hx("FF 13 02 D8 B0 4C 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 EA") << hx("FF 01 02 50");
    QTest::newRow("restart") << frame(UdpCmdRestart) << hx("FF 01 02 4B");
    QTest::newRow("save and restart") << frame(UdpCmdSaveRestart) << hx("FF 01 04 4B");
    QTest::newRow("unknown command") << frame(9) << hx("FF 01 09 45");
    QTest::newRow("write, short payload") << frame(UdpCmdWriteParam, Mac1, "admin", "tesvo", QByteArray(10, 'x'))
                                          << hx("FF 01 05 45");

    // The right checksum is kept before the last byte is spoiled, because the device has to name
    // it in its answer.
    QByteArray bad = frame(UdpCmdReadParam);
    const quint8 right = quint8(bad.back());
    bad.back() = char(right + 1);
    QTest::newRow("wrong checksum, this MAC") << bad << (hx("45") + QByteArray(1, char(right)));
    // A device must not complain about a frame meant for another one, so the wrong checksum stays
    // unanswered here.
    QByteArray badOther = frame(UdpCmdReadParam, Mac2);
    badOther.back() = char(badOther.back() + 1);
    QTest::newRow("wrong checksum, another MAC") << badOther << QByteArray();
    // The right length is 0x13 = 19: command, MAC and two 6-byte credentials. The length byte also
    // counts in the checksum, which no longer fits either; the expected silence shows that a wrong
    // length wins over the 45 answer.
    QByteArray badLength = frame(UdpCmdReadParam);
    badLength[1] = char(0x14);
    QTest::newRow("length byte wrong") << badLength << QByteArray();
    QTest::newRow("too short") << hx("FF 13 03") << QByteArray();
}

void TestSim::paramDatagram()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    TSimDevice dev(benchConfig());
    const TSimAnswer a = dev.paramDatagram(request);
    // Compared as hex text so that a failure prints readable bytes. Silence is an empty reply.
    QCOMPARE(a.reply.toHex(' '), reply.toHex(' '));
    // Even a datagram left unanswered must come with an explanation.
    QVERIFY(!a.meaning.isEmpty());
}

void TestSim::readAnswersTheRecord()
{
    TSimDevice dev(benchConfig());
    // Offsets below are those of the whole record, which the device sends bare, without the FF
    // header of the short answers.
    const QByteArray r = dev.paramDatagram(frame(UdpCmdReadParam)).reply;
    QCOMPARE(r.size(), DeviceParamRecord::Size);
    QCOMPARE(classifyUdpReply(r).kind, UdpReply::ParamRecord);
    QCOMPARE(r.mid(3, 1), hx("80"));                    // static IP
    QCOMPARE(r.mid(4, 4), hx("40 1F 50 00"));           // UPNP 8000, HTTP 80, low byte first
    QCOMPARE(r.mid(9, 4), hx("0B 00 42 0A"));           // 10.66.0.11 in record order
    QCOMPARE(r.mid(21, 16), QByteArray("Bench1") + QByteArray(10, '\0'));
    // The length is given because the text contains zeros; without it the array would end after
    // "admin".
    QCOMPARE(r.mid(37, 12), QByteArray("admin\0tesvo\0", 12));
    QCOMPARE(r.mid(50, 2), hx("01 00"));
    QCOMPARE(r.mid(53, 6), hx("D8 B0 4C 00 00 01"));
    QCOMPARE(r.mid(256, 3), hx("04 04 02"));
    QCOMPARE(r.mid(264, 4), hx("05 00 00 00"));         // outputs 1 and 3
    // Duty, then frequency with the high byte first, unlike the ports above: 03 E8 is 1000 and 36
    // B0 is 14000.
    QCOMPARE(r.mid(268, 6), hx("32 03 E8 19 36 B0"));
}

void TestSim::writeTakesEffectNowAndSurvivesOnlyWhenSaved()
{
    TSimDevice dev(benchConfig());
    // The result of fromBytes is dereferenced unchecked, so this relies on the device answering
    // with a valid record.
    DeviceParamRecord rec = *DeviceParamRecord::fromBytes(dev.paramDatagram(frame(UdpCmdReadParam)).reply);
    strToFixedBuf(rec.ucModName, QStringLiteral("Hall-2"));
    // Six characters fill the password field completely, leaving no room for a closing zero.
    strToFixedBuf(rec.password, QStringLiteral("secret"));
    const QByteArray write = frame(UdpCmdWriteParam, Mac1, "admin", "tesvo", rec.writePrefix());
    // 22 bytes of frame and 67 of record: the write carries just the start of the record, up to
    // the MAC and what follows it closely.
    QCOMPARE(write.size(), 89);
    QCOMPARE(dev.paramDatagram(write).reply, hx("FF 01 05 4B"));

    // The new password counts at once, before any restart, so the old one is refused.
    QCOMPARE(dev.paramDatagram(frame(UdpCmdReadParam)).reply, hx("FF 01 03 50"));
    const QByteArray changed = dev.paramDatagram(frame(UdpCmdReadParam, Mac1, "admin", "secret")).reply;
    // modName() keeps the zeros that pad the field; the seventh character shows that the name ends
    // where it should.
    QCOMPARE(DeviceParamRecord::fromBytes(changed)->modName().left(7), QStringLiteral("Hall-2") + QChar(0));

    // A plain restart brings back what was saved.
    QCOMPARE(dev.paramDatagram(frame(UdpCmdRestart, Mac1, "admin", "secret")).reply, hx("FF 01 02 4B"));
    // The default password works again, so the restart undid the password as well as the name.
    const QByteArray back = dev.paramDatagram(frame(UdpCmdReadParam)).reply;
    QCOMPARE(back.mid(21, 6), QByteArray("Bench1"));

    // The same frame can be sent again: it carries the old password, which the restart has put
    // back.
    QCOMPARE(dev.paramDatagram(write).reply, hx("FF 01 05 4B"));
    QCOMPARE(dev.paramDatagram(frame(UdpCmdSaveRestart, Mac1, "admin", "secret")).reply, hx("FF 01 04 4B"));
    // A second, plain restart shows that the values were really saved and not just carried over
    // the first one.
    QCOMPARE(dev.paramDatagram(frame(UdpCmdRestart, Mac1, "admin", "secret")).reply, hx("FF 01 02 4B"));
    QCOMPARE(dev.paramDatagram(frame(UdpCmdReadParam, Mac1, "admin", "secret")).reply.mid(21, 6), QByteArray("Hall-2"));
}

void TestSim::newMACIsUsedAfterRestart()
{
    TSimDevice dev(benchConfig());
    DeviceParamRecord rec = *DeviceParamRecord::fromBytes(dev.paramDatagram(frame(UdpCmdReadParam)).reply);
    // Unlike name and password, a written MAC waits for a restart: until then the device answers
    // to the old address and ignores the new one.
    rec.ucUserMAC = Mac2;
    QCOMPARE(dev.paramDatagram(frame(UdpCmdWriteParam, Mac1, "admin", "tesvo", rec.writePrefix())).reply,
             hx("FF 01 05 4B"));
    QVERIFY(dev.paramDatagram(frame(UdpCmdReadParam, Mac2)).reply.isEmpty());
    // Still addressed to Mac1. The answer goes out under the old address, and the swap shows in
    // the requests after it.
    QCOMPARE(dev.paramDatagram(frame(UdpCmdSaveRestart)).reply, hx("FF 01 04 4B"));
    QVERIFY(dev.paramDatagram(frame(UdpCmdReadParam)).reply.isEmpty());
    QCOMPARE(dev.paramDatagram(frame(UdpCmdReadParam, Mac2)).reply.size(), DeviceParamRecord::Size);
    QCOMPARE(dev.paramDatagram(searchFrame()).reply, announce("0A 42 00 0B", "D8 B0 4C 00 00 02"));
}

void TestSim::ioRequests_data()
{
    QTest::addColumn<QByteArrayList>("requests");
    QTest::addColumn<QByteArrayList>("replies");

    // A reply repeats the request code plus 0x80 (7E gives FE, 0A gives 8A); 00 00 stands for
    // refused.
    QTest::newRow("initial read sequence") << QByteArrayList{hx("7E"), hx("0A"), hx("14"), hx("24")}
                                           << QByteArrayList{hx("FE 04 04 02"), hx("8A 05"), hx("94 0A"),
                                                             hx("A4 32 03 E8 19 36 B0")};
    // The third reply byte is the new state. The mask goes from 05 to 07 when output 2 comes on,
    // then to 06 when output 1 goes off.
    QTest::newRow("single outputs") << QByteArrayList{hx("02 02"), hx("0A"), hx("01 01"), hx("0A"), hx("01 02")}
                                    << QByteArrayList{hx("82 02 01"), hx("8A 07"), hx("81 01 00"), hx("8A 06"),
                                                      hx("81 02 00")};
    // Outputs count from 1, so both 5 and 0 are outside the four, and the mask stays 05.
    QTest::newRow("output that does not exist") << QByteArrayList{hx("02 05"), hx("01 00"), hx("0A")}
                                                << QByteArrayList{hx("00 00"), hx("00 00"), hx("8A 05")};
    QTest::newRow("all on, all off") << QByteArrayList{hx("05"), hx("0A"), hx("04"), hx("0A")}
                                     << QByteArrayList{hx("85 01"), hx("8A 0F"), hx("84 00"), hx("8A 00")};
    // Inverting stays within the four outputs: 05 becomes 0A, not FA, and a second time brings 05
    // back.
    QTest::newRow("invert") << QByteArrayList{hx("06"), hx("06")} << QByteArrayList{hx("86 0A"), hx("86 05")};
    // 0x65 is 101 %, one above the limit, and there is no channel 3. The duty change leaves the
    // frequency of channel 2 at 36 B0.
    QTest::newRow("PWM duty") << QByteArrayList{hx("22 02 32"), hx("24"), hx("22 01 65"), hx("22 03 10")}
                              << QByteArrayList{hx("A2 02 32"), hx("A4 32 03 E8 32 36 B0"), hx("00 00"), hx("00 00")};
    QTest::newRow("PWM frequency") << QByteArrayList{hx("32 02 36 B0"), hx("32 01 00 0E"), hx("24"), hx("32 03 00 01")}
                                   << QByteArrayList{hx("B2 02 36 B0"), hx("B2 01 00 0E"), hx("A4 32 00 0E 19 36 B0"),
                                                     hx("00 00")};
    // New counts apply at once. Added inputs and outputs start off, so the masks 05 and 0A stay as
    // they were.
    QTest::newRow("configure then save") << QByteArrayList{hx("72 08 08 02"), hx("7A"), hx("7E"), hx("0A"), hx("14")}
                                         << QByteArrayList{hx("F2 08 08 02"), hx("FA"), hx("FE 08 08 02"),
                                                           hx("8A 05"), hx("94 0A")};
    // Masks are cut to the new counts: outputs 05 keeps bit 0 and gives 01, inputs 0A loses its
    // set bits. With no PWM left the reply is the bare code.
    QTest::newRow("configure fewer") << QByteArrayList{hx("72 02 01 00"), hx("0A"), hx("14"), hx("24")}
                                     << QByteArrayList{hx("F2 02 01 00"), hx("8A 01"), hx("94 00"), hx("A4")};
    // 0x21 is 33 outputs, one too many. The request is refused as a whole, so the counts stay 4, 4
    // and 2.
    QTest::newRow("configure too many") << QByteArrayList{hx("72 21 00 00"), hx("7E")}
                                        << QByteArrayList{hx("00 00"), hx("FE 04 04 02")};
    QTest::newRow("unknown code") << QByteArrayList{hx("99")} << QByteArrayList{hx("00 00")};
}

void TestSim::ioRequests()
{
    QFETCH(QByteArrayList, requests);
    QFETCH(QByteArrayList, replies);
    // One device for the whole row, because later requests check the effect of earlier ones.
    TSimDevice dev(benchConfig());
    for (int i = 0; i < requests.size(); ++i) {
        const TSimAnswer a = dev.ioRequest(requests.at(i));
        QCOMPARE(a.reply.toHex(' '), replies.at(i).toHex(' '));
        // Every reply the device sends is one the tool accepts.
        QVERIFY2(decodeIotReply(a.reply).kind != IoReply::Ignored, a.reply.toHex(' ').constData());
    }
}

void TestSim::faults_data()
{
    QTest::addColumn<QString>("busy");
    QTest::addColumn<QString>("fail");
    QTest::addColumn<QByteArrayList>("requests");
    QTest::addColumn<QByteArrayList>("replies");
    // Busy is answered 7F 7F and failure 00 00, whatever the code asked. The rows also cover the
    // ways to write a set: "all", and hex codes with or without 0x, in small letters too.
    QTest::newRow("busy on everything") << "all" << QString() << QByteArrayList{hx("7E"), hx("02 01")}
                                        << QByteArrayList{hx("7F 7F"), hx("7F 7F")};
    // A refused switch leaves the output as it was.
    QTest::newRow("busy on switching") << "02,0x01" << QString() << QByteArrayList{hx("02 02"), hx("0A")}
                                       << QByteArrayList{hx("7F 7F"), hx("8A 05")};
    QTest::newRow("failure on counts") << QString() << "7e" << QByteArrayList{hx("7E"), hx("0A")}
                                       << QByteArrayList{hx("00 00"), hx("8A 05")};
}

void TestSim::faults()
{
    QFETCH(QString, busy);
    QFETCH(QString, fail);
    QFETCH(QByteArrayList, requests);
    QFETCH(QByteArrayList, replies);
    TSimConfig c = benchConfig();
    // An empty column leaves the set as the configuration has it, so a row tests one kind of fault
    // by itself.
    if (!busy.isEmpty())
        QVERIFY(ParseCodeSet(busy, c.busy));
    if (!fail.isEmpty())
        QVERIFY(ParseCodeSet(fail, c.fail));
    TSimDevice dev(c);
    for (int i = 0; i < requests.size(); ++i)
        QCOMPARE(dev.ioRequest(requests.at(i)).reply.toHex(' '), replies.at(i).toHex(' '));
}

void TestSim::ioConfigurationSurvivesRestartOnlyWhenSaved()
{
    // The counts are set by I/O requests and the restart comes as a datagram; both work on the
    // same device state.
    TSimDevice dev(benchConfig());
    QCOMPARE(dev.ioRequest(hx("72 08 08 02")).reply, hx("F2 08 08 02"));
    QCOMPARE(dev.paramDatagram(frame(UdpCmdRestart)).reply, hx("FF 01 02 4B"));
    QCOMPARE(dev.ioRequest(hx("7E")).reply, hx("FE 04 04 02"));

    QCOMPARE(dev.ioRequest(hx("72 08 08 02")).reply, hx("F2 08 08 02"));
    // 7A is what saves here. The restart after it is the plain one, which brings back saved values
    // and saves nothing itself.
    QCOMPARE(dev.ioRequest(hx("7A")).reply, hx("FA"));
    QCOMPARE(dev.paramDatagram(frame(UdpCmdRestart)).reply, hx("FF 01 02 4B"));
    QCOMPARE(dev.ioRequest(hx("7E")).reply, hx("FE 08 08 02"));
    // The record reports the same counts as 7E, at offset 256.
    QCOMPARE(dev.paramDatagram(frame(UdpCmdReadParam)).reply.mid(256, 3), hx("08 08 02"));
}

void TestSim::takeIORequests_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<QByteArrayList>("requests");
    QTest::addColumn<QByteArray>("rest");
    // A buffer may hold several requests without separators; the code decides the length, 4 bytes
    // for 72 and 1 for 7A.
    QTest::newRow("configure and save together") << hx("72 08 08 02 7A") << QByteArrayList{hx("72 08 08 02"), hx("7A")}
                                                 << QByteArray();
    // 32 needs 4 bytes and has 3, so it stays in the buffer until the rest comes.
    QTest::newRow("incomplete") << hx("7E 32 02 36") << QByteArrayList{hx("7E")} << hx("32 02 36");
    // The unknown code is handed out alone, so that it can be answered, and the 7E behind it is
    // given up.
    QTest::newRow("unknown code drops the rest") << hx("0A 99 7E") << QByteArrayList{hx("0A"), hx("99")} << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArrayList{} << QByteArray();
}

void TestSim::takeIORequests()
{
    QFETCH(QByteArray, buffer);
    QFETCH(QByteArrayList, requests);
    QFETCH(QByteArray, rest);
    // Takes the complete requests out of the buffer itself, so the comparison with the rest has to
    // come second.
    QCOMPARE(TakeIORequests(buffer), requests);
    QCOMPARE(buffer, rest);
}

void TestSim::upgradeTransfer_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("piece");      // bytes per read event; 0: one block per read
    QTest::addColumn<QByteArrayList>("blocks");

    const QByteArray img = image1000();
    // 512 and 488 data bytes: the second block is short and therefore ends the transfer.
    const QByteArrayList blocks1000{block(0, img.left(512)), block(1, img.mid(512))};
    QTest::newRow("1000 bytes") << img << 0 << blocks1000;
    QTest::newRow("1000 bytes in 100-byte pieces") << img << 100 << blocks1000;
    // Single bytes split the block header as well, so nothing may depend on a read holding a
    // complete header.
    QTest::newRow("1000 bytes in 1-byte pieces") << img << 1 << blocks1000;

    // 1024 bytes: /index.html with 988 data bytes; block 2 carries no data.
    const QByteArray img1024 = makeImage({{"/index.html", QByteArray(988, 'x')}});
    QTest::newRow("1024 bytes") << img1024 << 0
                                << QByteArrayList{block(0, img1024.left(512)), block(1, img1024.mid(512)), block(2, {})};
}

void TestSim::upgradeTransfer()
{
    QFETCH(QByteArray, image);
    QFETCH(int, piece);
    QFETCH(QByteArrayList, blocks);
    TSimUpgrade up;

    // The request is six FF bytes. Four of them give neither an answer nor an error; the answer
    // comes once the other two arrive.
    TUpgradeStep s = up.feed(hx("FF FF FF FF"));
    QVERIFY(s.replies.isEmpty() && s.error.isEmpty());
    s = up.feed(hx("FF FF"));
    QCOMPARE(s.replies.size(), 1);
    QCOMPARE(s.replies[0].bytes, hx("AA AA AA AA"));

    for (int n = 0; n < blocks.size(); ++n) {
        const QByteArray &b = blocks.at(n);
        QByteArrayList replies;
        bool finished = false;
        const int step = piece > 0 ? piece : int(b.size());
        // Views into the block, not copies, which the block outlives. A block has at least its 4
        // header bytes, so even the empty last one is fed.
        for (int at = 0; at < b.size(); at += step) {
            const TUpgradeStep st = up.feed(QByteArrayView(b).sliced(at, qMin<qsizetype>(step, b.size() - at)));
            QVERIFY(st.error.isEmpty());
            // Replies are collected over the reads of one block, so an acknowledgement that came
            // twice would show below.
            for (const auto &r : st.replies)
                replies << r.bytes;
            finished = finished || st.finished;
        }
        const bool last = n == blocks.size() - 1;
        // A full block is acknowledged at once; the short last one after the quiet time.
        QCOMPARE(up.waitingForQuiet(), last);
        // A short block cannot be told from a full one still on its way, so its acknowledgement
        // waits for quiet().
        if (last) {
            QVERIFY(replies.isEmpty());
            const TUpgradeStep st = up.quiet();
            for (const auto &r : st.replies)
                replies << r.bytes;
            finished = st.finished;
        }
        QCOMPARE(replies, QByteArrayList{ack(n)});
        // Set afresh for each block: an end reported too early fails just like one that never
        // comes.
        QCOMPARE(finished, last);
    }
    // The stored image holds the data alone, without the block headers.
    QCOMPARE(up.image(), image);
    const TImageCheck check = CheckWebImage(up.image());
    QVERIFY2(check.ok(), qPrintable(check.error));
    QCOMPARE(check.files.size(), 1);
    QCOMPARE(check.files[0].name, QStringLiteral("/index.html"));
}

void TestSim::upgradeErrors_data()
{
    QTest::addColumn<QByteArrayList>("reads");
    QTest::addColumn<bool>("quietAtEnd");
    QTest::addColumn<QString>("error");
    const QByteArray req = hx("FF FF FF FF FF FF");
    QTest::newRow("no request") << QByteArrayList{hx("00 03 00 00")} << false << "not an upgrade request";
    QTest::newRow("block out of order") << QByteArrayList{req, block(1, QByteArray(512, 'x'))} << false
                                        << "block 1 out of order, expected 0";
    QTest::newRow("bad block header") << QByteArrayList{req, hx("00 05 00 00") + QByteArray(512, 'x')} << false
                                      << "block does not start with 00 03";
    // 00 03 is a good beginning, so feed() has nothing to object to; the missing bytes show only
    // when the line goes quiet.
    QTest::newRow("truncated header") << QByteArrayList{req, hx("00 03")} << true << "block of 2 bytes has no complete header";
    QByteArrayList tooMany{req};
    // The <= adds one block beyond the limit: 133120 bytes are 260 blocks of 512, so numbers 0 to
    // 260 are sent and the last one does not fit.
    for (int n = 0; n <= ImageMaxSize / UpgradeBlockSize; ++n)
        tooMany << block(n, QByteArray(512, 'x'));
    QTest::newRow("larger than the file area") << tooMany << false << "image larger than 133120 bytes";
}

void TestSim::upgradeErrors()
{
    QFETCH(QByteArrayList, reads);
    QFETCH(bool, quietAtEnd);
    QFETCH(QString, error);
    TSimUpgrade up;
    QString got;
    for (const QByteArray &r : reads) {
        // The last error reported is the one compared, and with quietAtEnd the result of quiet()
        // replaces it, so a row should go wrong at its very end.
        const TUpgradeStep s = up.feed(r);
        if (!s.error.isEmpty())
            got = s.error;
    }
    if (quietAtEnd)
        got = up.quiet().error;
    QCOMPARE(got, error);
    // Nothing more is taken once the transfer is broken.
    QVERIFY(up.feed(hx("FF FF FF FF FF FF")).replies.isEmpty());
}

void TestSim::checkWebImage_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QStringList>("names");    // empty: the image is refused

    // index.html of 100 bytes: header Base + 120, name at 4, data at 16, padding 116..119.
    QByteArray one(136, '\0');
    // Takes the array as an argument because the damaged copies below are patched with it too.
    const auto put32 = [](QByteArray &b, int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char(quint8(v >> (8 * i)));
    };
    put32(one, 0, ImageBase + 120);
    one.replace(4, 11, "/index.html");
    one.replace(16, 100, QByteArray(100, 'h'));
    put32(one, 120, 0);
    put32(one, 124, ImageBase + 4);
    put32(one, 128, ImageBase + 16);
    put32(one, 132, 100);
    QTest::newRow("one 100-byte file") << one << QStringList{"/index.html"};

    const QByteArray two = makeImage({{"/a", "AAA"}, {"/b", "BBBBB"}});
    QTest::newRow("two files, 52 bytes") << two << QStringList{"/a", "/b"};
    // Checked because the offset 36 used for the looping chain is right for exactly 52 bytes.
    QCOMPARE(two.size(), 52);
    QTest::newRow("padding of 4") << makeImage({{"/a", "A"}}) << QStringList{"/a"};   // E = 8
    // The data address of /e is 7, where the name of the next file begins; a size of 0 makes that
    // valid.
    QTest::newRow("empty file") << makeImage({{"/e", ""}, {"/img/logo.gif", "GIF"}})
                                << QStringList{"/e", "/img/logo.gif"};

    QByteArray wrongHeader = one;
    // 104 is 16 too low, so the header no longer points to the last entry.
    put32(wrongHeader, 0, ImageBase + 104);
    QTest::newRow("header off") << wrongHeader << QStringList{};
    QByteArray padding = one;
    padding[117] = 'x';
    QTest::newRow("padding not zero") << padding << QStringList{};
    QByteArray noZero = makeImage({{"/a", ""}});
    noZero[6] = 'z';                       // the name's zero; data size 0 points past it
    QTest::newRow("name without zero") << noZero << QStringList{};
    QByteArray tooBig = one;
    // The data starts at 16 and the directory at 120, so 104 bytes would still fit and 105 is the
    // first size to reach into it.
    put32(tooBig, 132, 105);
    QTest::newRow("data into the directory") << tooBig << QStringList{};
    QByteArray loop = two;
    put32(loop, 36, ImageBase + 36);       // the entry of /a points to itself
    QTest::newRow("chain loops") << loop << QStringList{};
    // The offsets inside are unchanged; the cut to 134 bytes alone is to be refused.
    QTest::newRow("size not a multiple of 4") << one.left(134) << QStringList{};
    QTest::newRow("empty") << QByteArray() << QStringList{};
}

void TestSim::checkWebImage()
{
    QFETCH(QByteArray, image);
    QFETCH(QStringList, names);
    const TImageCheck c = CheckWebImage(image);
    QStringList got;
    for (const TImageFile &f : c.files)
        got << f.name;
    // The order is that of the chain, file 0 first. A refused image must list no files, not even
    // those found before the error, as with /a in the looping chain.
    QCOMPARE(got, names);
    QCOMPARE(c.ok(), !names.isEmpty());
}

void TestSim::moduleReply()
{
    const Bytes4 ip{10, 66, 0, 14};
    const Bytes6 mac{0xAC, 0xCF, 0x23, 0x00, 0x00, 0x04};
    // The answer is address, MAC as 12 hex digits without separators, and name, joined by commas.
    const QByteArray reply = ModuleReply("HF-A11ASSISTHREAD", ip, mac, QStringLiteral("Module-4"));
    QCOMPARE(reply, QByteArray("10.66.0.14,ACCF23000004,Module-4"));
    QVERIFY(isModuleReplyText(reply));
    QCOMPARE(commaTextSplit(QString::fromLatin1(reply)).value(1), QStringLiteral("ACCF23000004"));
    // The request must match completely: one character more or less gets no answer.
    QVERIFY(ModuleReply("HF-A11ASSISTHREADX", ip, mac, QStringLiteral("M")).isEmpty());
    QVERIFY(ModuleReply("HF-A11ASSISTHREA", ip, mac, QStringLiteral("M")).isEmpty());
}

void TestSim::passwordsMasked_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("masked");

    const QByteArray read = frame(UdpCmdReadParam);
    // Positions 15 to 20 hold the password. All six are masked though "tesvo" has five letters, so
    // the closing zero does not give away its length.
    QTest::newRow("read frame") << MaskedParamRequestHex(read) << read << QList<int>{15, 16, 17, 18, 19, 20};
    TSimDevice dev(benchConfig());
    const QByteArray record = dev.recordBytes();
    // A write frame has two passwords: the one that authorises it, at 15, and the new one, at 43
    // within the record and so at 21 + 43 = 64 in the frame.
    const QByteArray write = frame(UdpCmdWriteParam, Mac1, "admin", "tesvo", record.left(67));
    QTest::newRow("write frame") << MaskedParamRequestHex(write) << write
                                 << QList<int>{15, 16, 17, 18, 19, 20, 64, 65, 66, 67, 68, 69};
    QTest::newRow("record") << MaskedRecordHex(record) << record << QList<int>{43, 44, 45, 46, 47, 48};
    QTest::newRow("search") << MaskedParamRequestHex(searchFrame()) << searchFrame() << QList<int>{};
}

void TestSim::passwordsMasked()
{
    QFETCH(QString, hex);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, masked);
    const QStringList tokens = hex.split(QLatin1Char(' '));
    // The unmasked text is the reference: the other bytes must appear unchanged and no token may
    // be missing.
    const QStringList plain = HexText(bytes).split(QLatin1Char(' '));
    QCOMPARE(tokens.size(), bytes.size());
    for (int i = 0; i < tokens.size(); ++i)
        QCOMPARE(tokens[i], masked.contains(i) ? QStringLiteral("**") : plain[i]);
    QVERIFY(!hex.contains(QStringLiteral("74 65 73 76 6F")));   // "tesvo"
}

void TestSim::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::newRow("defaults") << QStringList{} << true;
    QTest::newRow("full") << QStringList{"--name", "Hall", "--mac", "d8:b0:4c:00:00:02", "--ip", "10.66.0.12",
                                         "--outputs", "4", "--outputs-on", "1,3", "--pwm", "50@1000,25",
                                         "--busy", "7e,0x0A", "--gpio-port", "9000", "--slow", "100"}
                          << true;
    QTest::newRow("MAC too short") << QStringList{"--mac", "D8B04C0000"} << false;
    // 33 outputs are refused here just as in the I/O request with 0x21.
    QTest::newRow("too many outputs") << QStringList{"--outputs", "33"} << false;
    QTest::newRow("password longer than 6") << QStringList{"--password", "1234567"} << false;
    QTest::newRow("output beyond the count") << QStringList{"--outputs", "4", "--outputs-on", "5"} << false;
    QTest::newRow("duty above 100") << QStringList{"--pwm", "101@1000"} << false;
    QTest::newRow("bad code") << QStringList{"--fail", "1FF"} << false;
    QTest::newRow("address") << QStringList{"--ip", "10.66.0"} << false;
    QTest::newRow("unknown option") << QStringList{"--colour"} << false;
}

void TestSim::options()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    TSimOptions o;
    QString error;
    // The program name goes first, as in the arguments of a real program. An error text must be
    // there exactly when parsing fails.
    QCOMPARE(ParseSimOptions(QStringList{"tarvex-sim"} + args, o, error), ok);
    QCOMPARE(error.isEmpty(), ok);
    // The values are compared for this one row; the others check acceptance or refusal.
    if (QTest::currentDataTag() == QLatin1String("full")) {
        QCOMPARE(o.device.name, QStringLiteral("Hall"));
        QCOMPARE(o.device.mac, Mac2);
        // The extra parentheses keep the preprocessor from taking the commas in the braces for
        // macro arguments.
        QCOMPARE(o.device.ip, (Bytes4{10, 66, 0, 12}));
        QVERIFY(o.ipGiven);
        QCOMPARE(o.device.outputStates, (QList<bool>{true, false, true, false}));
        QCOMPARE(o.device.pwm.size(), 2);
        QCOMPARE(o.device.pwm[1].percentage, quint8(25));
        // The second entry, "25", names no frequency and gets the default.
        QCOMPARE(o.device.pwm[1].frequency(), DefaultPWMFrequency);
        QVERIFY(o.device.busy.contains(0x7E) && o.device.busy.contains(0x0A) && !o.device.busy.contains(0x02));
        QCOMPARE(o.gpioPort, quint16(9000));
        QCOMPARE(o.slowMs, 100);
    }
}

void TestSim::controlCommands_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("inputs");    // read back with 0x14
    QTest::addColumn<QByteArray>("outputs");   // read back with 0x0A
    // Input 3 is bit 2, so 0A becomes 0E. The outputs are read as well to show that a command
    // leaves the other side alone.
    QTest::newRow("input on") << "input 3 on" << "input 3 ON" << hx("94 0E") << hx("8A 05");
    // The capital letter is intended: the command word is accepted in either case. Toggling input
    // 2 takes 2 from 0A and leaves 08.
    QTest::newRow("input toggle") << "Input 2 toggle" << "input 2 OFF" << hx("94 08") << hx("8A 05");
    QTest::newRow("output off") << "output 1 off" << "output 1 OFF" << hx("94 0A") << hx("8A 04");
    QTest::newRow("no such input") << "input 5 on" << "error: input 5 does not exist (1..4)" << hx("94 0A") << hx("8A 05");
}

void TestSim::controlCommands()
{
    QFETCH(QString, line);
    QFETCH(QString, answer);
    QFETCH(QByteArray, inputs);
    QFETCH(QByteArray, outputs);
    TSimDevice dev(benchConfig());
    bool quit = false;
    QCOMPARE(RunSimCommand(dev, line, &quit), answer);
    QVERIFY(!quit);
    // Read back through I/O requests, so the command has to change the state the device reports,
    // not just word its answer well.
    QCOMPARE(dev.ioRequest(hx("14")).reply, inputs);
    QCOMPARE(dev.ioRequest(hx("0A")).reply, outputs);
    RunSimCommand(dev, QStringLiteral("quit"), &quit);
    QVERIFY(quit);
}

QTEST_GUILESS_MAIN(TestSim)
#include "tst_sim.moc"
