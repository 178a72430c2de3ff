/*
 * Checks the fixed-size parameter record of a device and its way into text fields for editing and
 * back. sampleRecord() builds the raw bytes that most tests start from; they are parsed with
 * fromBytes(), turned into BasicFields, changed, written back with basicFieldsToRecord() and
 * compared with the original bytes. Two rules run through the tests: bytes without a field of
 * their own survive the round trip, and a failed conversion leaves the record as it was. The
 * limits on ports and ID and the login record are tested apart from that.
 */
#include <QtTest>

#include "protocol/DeviceParamRecord.h"

namespace {

// A record as a device sends it, with distinct bytes in the fields the tool
// must not touch.
QByteArray sampleRecord()
{
    QByteArray b(DeviceParamRecord::Size, '\0');
    // 7 and 256 have no common factor, so two offsets share a value only if they are 256 apart,
    // and a field read from the wrong offset shows. Offset 59, for example, gets 59 * 7 + 3 = 416,
    // which is 160 in a byte.
    for (int i = 0; i < b.size(); ++i)
        b[i] = char(i * 7 + 3);
    b[3] = char(0x81);                       // static, plus a bit the write drops
    // Numbers are stored low byte first: 0x90, 0x1F is 0x1F90, which is 8080.
    b[4] = char(0x90); b[5] = char(0x1F);    // UPNP 8080
    b[6] = char(80); b[7] = 0;               // HTTP 80
    // Addresses are stored with the last part first, so these bytes are 192.168.0.7. The MAC
    // further down is in reading order.
    const char ip[4] = {7, 0, char(168), char(192)};
    for (int i = 0; i < 4; ++i) b[9 + i] = ip[i];
    const char gw[4] = {1, 0, char(168), char(192)};
    for (int i = 0; i < 4; ++i) b[13 + i] = gw[i];
    const char mask[4] = {0, char(255), char(255), char(255)};
    for (int i = 0; i < 4; ++i) b[17 + i] = mask[i];
    const QByteArray name("Relay-Box");
    // The rest of the field is filled with zeros, or the pattern from above would follow the name
    // as text.
    for (int i = 0; i < 16; ++i) b[21 + i] = i < name.size() ? name[i] : '\0';
    const QByteArray user("admin");
    for (int i = 0; i < 6; ++i) b[37 + i] = i < user.size() ? user[i] : '\0';
    const QByteArray pwd("tesvo");
    for (int i = 0; i < 6; ++i) b[43 + i] = i < pwd.size() ? pwd[i] : '\0';
    b[50] = char(0x39); b[51] = char(0x30);  // ID 12345
    b[52] = 3;
    const char mac[6] = {char(0xD8), char(0xB0), 0x4C, 0x00, 0x00, 0x01};
    for (int i = 0; i < 6; ++i) b[53 + i] = mac[i];
    b[256] = 8; b[257] = 8; b[258] = 2;
    return b;
}

} // namespace

class TestDevParam : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsEveryByte();
    void rejectsOtherLengths_data();
    void rejectsOtherLengths();
    void fieldOffsets();
    void recordToFields();
    void sixteenCharacterName();
    void fieldsToRecord_data();
    void fieldsToRecord();
    void writePrefixKeepsUninterpretedBytes();
    void failedConversionLeavesRecord_data();
    void failedConversionLeavesRecord();
    void checks_data();
    void checks();
    void loginRecordDefaults();
};

void TestDevParam::roundTripKeepsEveryByte()
{
    const QByteArray raw = sampleRecord();
    const auto rec = DeviceParamRecord::fromBytes(raw);
    QVERIFY(rec);
    QCOMPARE(rec->toBytes(), raw);
    // The prefix is the first 67 bytes of the record, unchanged.
    QCOMPARE(rec->writePrefix(), raw.left(67));
}

// The record is 287 bytes long, and only that length is accepted. The 67 bytes of a write prefix
// are not a record by themselves.
void TestDevParam::rejectsOtherLengths_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("one short") << 286;
    QTest::newRow("one long") << 288;
    QTest::newRow("write prefix") << 67;
}

void TestDevParam::rejectsOtherLengths()
{
    QFETCH(int, size);
    QVERIFY(!DeviceParamRecord::fromBytes(QByteArray(size, 'x')));
}

void TestDevParam::fieldOffsets()
{
    const auto rec = DeviceParamRecord::fromBytes(sampleRecord());
    QVERIFY(rec);
    QCOMPARE(rec->ucFlags, quint8(0x81));
    QCOMPARE(buf2ToUInt(rec->usLocationURLPort), quint16(8080));
    QCOMPARE(rec->httpPort(), quint16(80));
    QCOMPARE(rec->deviceId(), quint16(12345));
    QCOMPARE(rec->ucIdType, quint8(3));
    QCOMPARE(ipToStrRev(rec->ulStaticIP), QStringLiteral("192.168.0.7"));
    // macToStr() leaves a blank after the last byte. The field text in the next test has none.
    QCOMPARE(macToStr(rec->ucUserMAC), QStringLiteral("D8 B0 4C 00 00 01 "));
    QCOMPARE(rec->countsText(), QStringLiteral("8 / 8 / 2"));
    // This is the first byte after the MAC, at 53 + 6 = 59, and usFlag is the last one of the
    // record, at 286. Together they show that no field in between has shifted the rest.
    QCOMPARE(rec->ucReserved[0], quint8(59 * 7 + 3));
    QCOMPARE(rec->usFlag, quint8(286 * 7 + 3));
}

void TestDevParam::recordToFields()
{
    const auto rec = DeviceParamRecord::fromBytes(sampleRecord());
    const BasicFields f = recordToBasicFields(*rec);
    QCOMPARE(f.upnp, QStringLiteral("8080"));
    QCOMPARE(f.http, QStringLiteral("80"));
    QCOMPARE(f.devId, QStringLiteral("12345"));
    QCOMPARE(f.devType, QStringLiteral("3"));
    QCOMPARE(f.user, QStringLiteral("admin"));
    QCOMPARE(f.psd, QStringLiteral("tesvo"));
    QCOMPARE(f.devName, QStringLiteral("Relay-Box"));
    QCOMPARE(f.mac, QStringLiteral("D8 B0 4C 00 00 01"));
    // Comes from the flag byte 0x81, whose top bit stands for a static address. The low bit has no
    // field, so it is lost on the way back.
    QCOMPARE(f.ipType, 1);
    QCOMPARE(f.staticIp, QStringLiteral("192.168.0.7"));
    QCOMPARE(f.gateway, QStringLiteral("192.168.0.1"));
    QCOMPARE(f.mask, QStringLiteral("255.255.255.0"));
}

void TestDevParam::sixteenCharacterName()
{
    auto rec = *DeviceParamRecord::fromBytes(sampleRecord());
    // 17 letters go into 16 bytes. The Q is cut and no zero ends the name, so reading has to stop
    // at the length of the field and not run on into the user name.
    strToFixedBuf(rec.ucModName, QStringLiteral("ABCDEFGHIJKLMNOPQ"));
    QCOMPARE(rec.modName(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    QCOMPARE(recordToBasicFields(rec).devName.size(), 16);
}

// The record starts with flags 0x81, so the DHCP row shows that the whole byte is replaced and not
// just its top bit. Any index but 0 is meant to give static, which the row with 2 checks.
void TestDevParam::fieldsToRecord_data()
{
    QTest::addColumn<int>("ipType");
    QTest::addColumn<int>("flags");
    QTest::newRow("dhcp") << 0 << 0x00;
    QTest::newRow("static") << 1 << 0x80;
    QTest::newRow("later item") << 2 << 0x80;
}

void TestDevParam::fieldsToRecord()
{
    QFETCH(int, ipType);
    QFETCH(int, flags);
    auto rec = *DeviceParamRecord::fromBytes(sampleRecord());
    BasicFields f = recordToBasicFields(rec);
    f.ipType = ipType;
    f.upnp = QStringLiteral(" 80 81");      // blanks are removed from numbers
    f.http = QStringLiteral("8080");
    f.devId = QStringLiteral("65535");
    f.devType = QStringLiteral("260");      // cut to 8 bits
    f.user = QStringLiteral("a b");         // keeps its blank
    f.psd = QStringLiteral("secret7");      // cut to six
    f.devName = QStringLiteral("Hall");
    f.mac = QStringLiteral("D8 B0 4C 00 00 02");
    f.staticIp = QStringLiteral("10.0.0.1");
    f.gateway = QStringLiteral("10.0.0.254");
    f.mask = QStringLiteral("255.0.0.0");
    basicFieldsToRecord(f, rec);
    QCOMPARE(rec.ucFlags, quint8(flags));
    // The blank inside " 80 81" is removed too, which gives 8081 = 0x1F91, low byte first.
    QCOMPARE(rec.usLocationURLPort, (Bytes2{0x91, 0x1F}));
    QCOMPARE(rec.usHTTPServerPort, (Bytes2{0x90, 0x1F}));
    QCOMPARE(rec.uiId, (Bytes2{0xFF, 0xFF}));
    // 260 is 0x104, and its low 8 bits are 4. The value is cut without an error.
    QCOMPARE(rec.ucIdType, quint8(4));
    QCOMPARE(rec.username, (Bytes6{'a', ' ', 'b', 0, 0, 0}));
    QCOMPARE(rec.password, (Bytes6{'s', 'e', 'c', 'r', 'e', 't'}));
    QCOMPARE(untilFirstZero(rec.modName()), QStringLiteral("Hall"));
    QCOMPARE(rec.ulStaticIP, (Bytes4{0x01, 0x00, 0x00, 0x0A}));
    QCOMPARE(rec.ulGatewayIP, (Bytes4{0xFE, 0x00, 0x00, 0x0A}));
    QCOMPARE(rec.ulSubnetMask, (Bytes4{0x00, 0x00, 0x00, 0xFF}));
    QCOMPARE(rec.ucUserMAC, (Bytes6{0xD8, 0xB0, 0x4C, 0, 0, 2}));
}

void TestDevParam::writePrefixKeepsUninterpretedBytes()
{
    const QByteArray raw = sampleRecord();
    auto rec = *DeviceParamRecord::fromBytes(raw);
    basicFieldsToRecord(recordToBasicFields(rec), rec);
    const QByteArray prefix = rec.writePrefix();
    QCOMPARE(prefix.size(), 67);
    // These offsets have no field: the first three bytes, the single ones at 8 and 49, and the run
    // from 59 to the end of the prefix.
    for (int offset : {0, 1, 2, 8, 49, 59, 60, 61, 62, 63, 64, 65, 66})
        QCOMPARE(prefix.at(offset), raw.at(offset));
    QCOMPARE(quint8(prefix.at(3)), quint8(0x80));   // 0x81 comes back as 0x80
    // Beyond the prefix nothing changed either.
    QCOMPARE(rec.toBytes().mid(67), raw.mid(67));
}

void TestDevParam::failedConversionLeavesRecord_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("empty gateway") << "Gateway" << "";
    // The MAC field takes bytes separated by blanks, so colons are an error here, unlike in the
    // device list file.
    QTest::newRow("colon mac") << "MAC" << "D8:B0:4C:00:00:01";
    QTest::newRow("short mask") << "Mask" << "255.255.0";
    QTest::newRow("letters in id") << "DevID" << "12a";
}

void TestDevParam::failedConversionLeavesRecord()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    const QByteArray raw = sampleRecord();
    auto rec = *DeviceParamRecord::fromBytes(raw);
    BasicFields f = recordToBasicFields(rec);
    // Name and address type are changed to valid new values besides the faulty one. If the
    // conversion wrote fields as it went, these would show in the compare below; so all texts have
    // to be converted before the first byte is written.
    f.devName = QStringLiteral("Changed");
    f.ipType = 0;
    if (field == "Gateway") f.gateway = value;
    if (field == "MAC") f.mac = value;
    if (field == "Mask") f.mask = value;
    if (field == "DevID") f.devId = value;
    QVERIFY_THROWS_EXCEPTION(ConvertError, basicFieldsToRecord(f, rec));
    QCOMPARE(rec.toBytes(), raw);
}

// The ports are compared as texts once blanks are removed, so "80" and "080" pass as different
// while "8 0" and "80" are equal. That compare comes before the range check: 70000 twice is
// reported as equal and not as too high.
void TestDevParam::checks_data()
{
    QTest::addColumn<QString>("upnp");
    QTest::addColumn<QString>("http");
    QTest::addColumn<QString>("id");
    QTest::addColumn<BasicFieldsRefusal>("refusal");
    QTest::newRow("equal") << "80" << "80" << "1" << BasicFieldsRefusal::EqualPorts;
    QTest::newRow("texts differ") << "80" << "080" << "1" << BasicFieldsRefusal::None;
    QTest::newRow("upnp max") << "65535" << "80" << "1" << BasicFieldsRefusal::None;
    QTest::newRow("upnp over") << "65536" << "80" << "1" << BasicFieldsRefusal::UpnpPortOver;
    QTest::newRow("equal before over") << "70000" << "70000" << "1" << BasicFieldsRefusal::EqualPorts;
    QTest::newRow("http over") << "80" << "65536" << "1" << BasicFieldsRefusal::HttpPortOver;
    QTest::newRow("id over") << "80" << "81" << "65536" << BasicFieldsRefusal::DevIdOver;
    QTest::newRow("blanks removed") << "8 0" << "80" << "1" << BasicFieldsRefusal::EqualPorts;
}

void TestDevParam::checks()
{
    QFETCH(QString, upnp);
    QFETCH(QString, http);
    QFETCH(QString, id);
    QFETCH(BasicFieldsRefusal, refusal);
    BasicFields f;
    f.upnp = upnp;
    f.http = http;
    f.devId = id;
    QCOMPARE(checkBasicFields(f), refusal);
}

void TestDevParam::loginRecordDefaults()
{
    const LogRecord log = LogRecord::withCredentials(QStringLiteral("admin"), QStringLiteral("tesvo"));
    QVERIFY(!log.isLog);
    QCOMPARE(log.usrName, (Bytes6{'a', 'd', 'm', 'i', 'n', 0}));
    QCOMPARE(log.password, (Bytes6{'t', 'e', 's', 'v', 'o', 0}));
    // The ports are valid and differ, so the check gets as far as the ID.
    BasicFields empty;
    empty.upnp = QStringLiteral("80");
    empty.http = QStringLiteral("81");
    // An empty ID is not a number: the write stops without a message.
    QVERIFY_THROWS_EXCEPTION(ConvertError, checkBasicFields(empty));
}

QTEST_GUILESS_MAIN(TestDevParam)
#include "tst_devparam.moc"
