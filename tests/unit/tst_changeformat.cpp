/*
 * Pins down how texts turn into the byte arrays of the protocol and back, including what happens
 * to input that is too short, too long or malformed. Most slots are pairs: the _data slot fills a
 * table and QTest runs its partner once per row. Some bad input is padded or cut without
 * complaint, and some throws a ConvertError, whose kind is checked too. Several slots bear the
 * name of the function they test, so they call it with a leading ::, since the bare name would
 * find the slot itself.
 */
#include <QtTest>

#include "protocol/Conversions.h"

// Needed for byte arrays to serve as QTest columns, which hold their values by metatype.
Q_DECLARE_METATYPE(Bytes2)
Q_DECLARE_METATYPE(Bytes4)
Q_DECLARE_METATYPE(Bytes6)

class TestChangeFormat : public QObject
{
    Q_OBJECT

private slots:
    void commaTextSplit_data();
    void commaTextSplit();
    void macToText();
    void strToMAC_data();
    void strToMAC();
    void strToMACRejectsBadPairs_data();
    void strToMACRejectsBadPairs();
    void ipTexts();
    void strToIPRev_data();
    void strToIPRev();
    void strToIPRevErrors_data();
    void strToIPRevErrors();
    void strToBuf2_data();
    void strToBuf2();
    void strToFixedBuf_data();
    void strToFixedBuf();
    void bufToStrKeepsZeros();
    void isModuleReplyText_data();
    void isModuleReplyText();
    void macIsSet();
    void ansiPass();
};

void TestChangeFormat::commaTextSplit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("plain") << "a,b,c" << QStringList{"a", "b", "c"};
    // Empty text gives an empty list, not a list with one empty item.
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("double comma") << "a,,b" << QStringList{"a", "", "b"};
    QTest::newRow("trailing comma") << "a,b," << QStringList{"a", "b", ""};
    QTest::newRow("leading blanks") << "  \t a,b" << QStringList{"a", "b"};
    // Outside quotes a blank separates items just as a comma does.
    QTest::newRow("blank splits") << "a b,c" << QStringList{"a", "b", "c"};
    // Blanks next to a comma belong to that one separator, so no empty item appears, unlike with a
    // double comma.
    QTest::newRow("blanks around comma") << "a , b" << QStringList{"a", "b"};
    QTest::newRow("quoted") << "\"a b\",c" << QStringList{"a b", "c"};
    // Without the C++ escapes the text is "say ""hi""",x: inside quotes a doubled quote stands for
    // one quote.
    QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\",x" << QStringList{"say \"hi\"", "x"};
    // A quote that is never closed runs to the end of the text and is no error.
    QTest::newRow("unterminated quote") << "\"abc" << QStringList{"abc"};
    QTest::newRow("module reply") << "10.66.0.9,ACCF23112233,HF-LPB100"
                                  << QStringList{"10.66.0.9", "ACCF23112233", "HF-LPB100"};
}

void TestChangeFormat::commaTextSplit()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(::commaTextSplit(text), items);
}

void TestChangeFormat::macToText()
{
    const Bytes6 mac{0xD8, 0xB0, 0x4C, 0x01, 0x02, 0x0A};
    // macToStr puts a blank after the last pair too, 18 characters in all; macToEditStr leaves it
    // off and gives 17.
    QCOMPARE(macToStr(mac), QStringLiteral("D8 B0 4C 01 02 0A "));
    QCOMPARE(macToEditStr(mac), QStringLiteral("D8 B0 4C 01 02 0A"));
    const Bytes6 lower{0xab, 0xcd, 0xef, 0, 0, 0};
    QCOMPARE(macToStr(lower), QStringLiteral("AB CD EF 00 00 00 "));
    QCOMPARE(macToEditStr(lower).size(), 17);
}

void TestChangeFormat::strToMAC_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Bytes6>("mac");
    // Blanks are dropped before pairing: "d8b04c12" gives four bytes, so "1 2" becomes 0x12, and
    // the missing bytes are zero.
    QTest::newRow("padded") << "d8b04c 1 2" << Bytes6{0xD8, 0xB0, 0x4C, 0x12, 0x00, 0x00};
    QTest::newRow("empty") << "" << Bytes6{};
    // The form macToStr writes, with its blank at the end, reads back to the same bytes.
    QTest::newRow("saved form") << "D8 B0 4C 01 02 0A " << Bytes6{0xD8, 0xB0, 0x4C, 0x01, 0x02, 0x0A};
    QTest::newRow("seventh pair ignored") << "01 02 03 04 05 06 07" << Bytes6{1, 2, 3, 4, 5, 6};
    // A lone last digit is the high half of its byte: "1" becomes 0x10, not 0x01.
    QTest::newRow("short ini value") << "AC CF 23 1" << Bytes6{0xAC, 0xCF, 0x23, 0x10, 0x00, 0x00};
    QTest::newRow("mixed case") << "aBcDeF012345" << Bytes6{0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45};
}

void TestChangeFormat::strToMAC()
{
    QFETCH(QString, text);
    QFETCH(Bytes6, mac);
    QCOMPARE(strToMac(text), mac);
}

void TestChangeFormat::strToMACRejectsBadPairs_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("colons") << "D8:B0:4C:01:02:0A";
    // The second pair is "-B", which a signed number parser would accept as hex, so strToMac has
    // to refuse signs itself. The row "sign" does the same with "+1".
    QTest::newRow("dashes") << "D8-B0-4C-01-02-0A";
    QTest::newRow("not hex") << "G8B04C01020A";
    QTest::newRow("sign") << "+1B04C01020A";
    QTest::newRow("wide char") << QString::fromUtf8("中B04C01020A");
}

void TestChangeFormat::strToMACRejectsBadPairs()
{
    QFETCH(QString, text);
    try {
        strToMac(text);
        // Reached when strToMac returns without throwing.
        QFAIL("no conversion error");
    } catch (const ConvertError &e) {
        QCOMPARE(e.kind(), ConvertError::Conversion);
    }
}

void TestChangeFormat::ipTexts()
{
    const quint8 wire[4] = {0xC0, 0xA8, 0x00, 0x07};
    // ipToStr reads the bytes in order and ipToStrRev from the last one back, so the two arrays
    // here are mirror images of one address.
    QCOMPARE(ipToStr(wire), QStringLiteral("192.168.0.7"));
    QCOMPARE(ipToStrRev(Bytes4{0x07, 0x00, 0xA8, 0xC0}), QStringLiteral("192.168.0.7"));
    QCOMPARE(ipToStrRev(Bytes4{}), QStringLiteral("0.0.0.0"));
}

void TestChangeFormat::strToIPRev_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Bytes4>("ip");
    QTest::newRow("lan") << "192.168.0.7" << Bytes4{0x07, 0x00, 0xA8, 0xC0};
    QTest::newRow("ten") << "10.0.0.1" << Bytes4{0x01, 0x00, 0x00, 0x0A};
    QTest::newRow("fifth ignored") << "10.0.0.1.5" << Bytes4{0x01, 0x00, 0x00, 0x0A};
    // A part above 255 is no error: 300 - 256 leaves 44, stored last because the array runs
    // backwards.
    QTest::newRow("cut to 8 bits") << "300.0.0.1" << Bytes4{0x01, 0x00, 0x00, 44};
}

void TestChangeFormat::strToIPRev()
{
    QFETCH(QString, text);
    QFETCH(Bytes4, ip);
    QCOMPARE(strToIpRev(text), ip);
}

void TestChangeFormat::strToIPRevErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    // The kind tells the two failures apart: ListIndex for fewer than four items, Conversion for
    // an item that is not a number. "10..0.1" has four items, the second empty, so it counts as
    // Conversion.
    QTest::newRow("three items") << "10.0.0" << int(ConvertError::ListIndex);
    QTest::newRow("empty") << "" << int(ConvertError::ListIndex);
    QTest::newRow("empty item") << "10..0.1" << int(ConvertError::Conversion);
    QTest::newRow("letters") << "10.a.0.1" << int(ConvertError::Conversion);
}

void TestChangeFormat::strToIPRevErrors()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    try {
        strToIpRev(text);
        QFAIL("no error");
    } catch (const ConvertError &e) {
        QCOMPARE(int(e.kind()), kind);
    }
}

void TestChangeFormat::strToBuf2_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Bytes2>("buf");
    // The low byte comes first: 8080 is 0x1F90, stored as 90 1F.
    QTest::newRow("8080") << "8080" << Bytes2{0x90, 0x1F};
    QTest::newRow("65535") << "65535" << Bytes2{0xFF, 0xFF};
    // 65536 is 0x10000; the low 16 bits are kept and they are zero.
    QTest::newRow("65536 loses high bits") << "65536" << Bytes2{0x00, 0x00};
    QTest::newRow("zero") << "0" << Bytes2{0, 0};
    // Read as decimal 80, not as octal.
    QTest::newRow("leading zero") << "080" << Bytes2{80, 0};
}

void TestChangeFormat::strToBuf2()
{
    QFETCH(QString, text);
    QFETCH(Bytes2, buf);
    QCOMPARE(::strToBuf2(text), buf);
    // The way back must give the number cut to 16 bits, so 65536 compares as 0.
    QCOMPARE(buf2ToUInt(buf), quint16(text.toUInt() & 0xFFFF));
}

void TestChangeFormat::strToFixedBuf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Bytes6>("buf");
    QTest::newRow("five of six") << "admin" << Bytes6{'a', 'd', 'm', 'i', 'n', 0};
    // A text that is too long fills the whole buffer, so no ending zero is left for a reader to
    // rely on.
    QTest::newRow("seven cut") << "abcdefg" << Bytes6{'a', 'b', 'c', 'd', 'e', 'f'};
    QTest::newRow("empty") << "" << Bytes6{};
    // One Latin-1 byte, where UTF-8 would take two.
    QTest::newRow("latin1 kept") << QString::fromUtf8("é") << Bytes6{0xE9, 0, 0, 0, 0, 0};
}

void TestChangeFormat::strToFixedBuf()
{
    QFETCH(QString, text);
    QFETCH(Bytes6, buf);
    Bytes6 out;
    // A filler other than zero shows up any byte that strToFixedBuf fails to write, such as the
    // sixth after "admin".
    out.fill(0xAA);
    ::strToFixedBuf(out, text);
    QCOMPARE(out, buf);
}

void TestChangeFormat::bufToStrKeepsZeros()
{
    const Bytes6 zeros{};
    const QString s = bufToStr(zeros);
    QCOMPARE(s.size(), 6);
    QCOMPARE(s, QString(6, QChar(0)));
    // The eleven bytes after "Relay" are zero. bufToStr keeps them, giving 16 characters, and
    // untilFirstZero cuts the text back to 5.
    const quint8 name[16] = {'R', 'e', 'l', 'a', 'y'};
    const QString n = bufToStr(name, 16);
    QCOMPARE(n.size(), 16);
    QCOMPARE(untilFirstZero(n), QStringLiteral("Relay"));
    const quint8 high[2] = {0xB0, 0xFF};
    QCOMPARE(bufToStr(high, 2), QString::fromUtf8("°ÿ"));
}

void TestChangeFormat::isModuleReplyText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("module") << QByteArray("10.10.100.254,ACCF23000001,HF-LPB") << true;
    // Two commas are needed; this has one.
    QTest::newRow("one comma") << QByteArray("10.10.100.254,ACCF23000001") << false;
    QTest::newRow("four dots") << QByteArray("1.2.3.4.,x,y") << true;
    // Five dots before the first comma are too many, while the row above shows that four still
    // pass.
    QTest::newRow("five dots") << QByteArray("1.2.3.4.5.6,x,y") << false;
    // Dots behind the first comma do not count, though there are five of them.
    QTest::newRow("dots after comma") << QByteArray("a,b.c.d.e.f.g,h") << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("keyword echo") << QByteArray("HF-A11ASSISTHREAD") << false;
}

void TestChangeFormat::isModuleReplyText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QCOMPARE(::isModuleReplyText(bytes), accepted);
}

void TestChangeFormat::macIsSet()
{
    QVERIFY(!::macIsSet(Bytes6{}));
    // A single bit in the last byte is enough, and so is one in the first, so all six bytes have
    // to be looked at.
    QVERIFY(::macIsSet(Bytes6{0, 0, 0, 0, 0, 1}));
    QVERIFY(::macIsSet(Bytes6{0x80, 0, 0, 0, 0, 0}));
}

void TestChangeFormat::ansiPass()
{
    // é exists in Latin-1 and stays; 中 does not and becomes a question mark.
    QCOMPARE(::ansiPass(QString::fromUtf8("aé中")), QString::fromUtf8("aé?"));
}

QTEST_GUILESS_MAIN(TestChangeFormat)
#include "tst_changeformat.moc"
