// The device list file: every fault a file can have is refused with its
// place, what is written reads back as the same list, and the merge of an
// imported list into the current one.

#include <QtTest>

#include "settings/DeviceListFile.h"
#include "settings/DeviceListMerge.h"

Q_DECLARE_METATYPE(QList<DeviceListEntry>)

namespace {

// "name|mac|address|r": mac may be empty, r is 1 for a remote device.
DeviceListEntry dev(const QString &text)
{
    // value() gives an empty string for a part that is not there, so a short text leaves the later
    // fields empty and isRemote false. A '|' inside a name shifts every part after it, and the
    // rest of the name would then be parsed as the MAC.
    const QStringList f = text.split(u'|');
    DeviceListEntry e;
    e.name = f.value(0);
    if (!f.value(1).isEmpty()) {
        // The parse stands outside Q_ASSERT, because a build without assertions drops the whole
        // expression and the MAC would then stay unread.
        const bool ok = DeviceListFile::parseMac(f.value(1), &e.mac);
        Q_ASSERT(ok);
        e.macRead = true;
    }
    e.ip = f.value(2);
    e.isRemote = f.value(3) == QLatin1String("1");
    return e;
}

// Keeps the order of the texts, so a position in a test row is also the position in the list. The
// merge rows count on that for their list indexes.
QList<DeviceListEntry> devs(const QStringList &texts)
{
    QList<DeviceListEntry> list;
    for (const QString &s : texts)
        list << dev(s);
    return list;
}

// The reverse of dev(), used to compare entries as text. The MAC comes out in the one spelling of
// macText(), so d8-b0-4c-00-00-01 and D8:B0:4C:00:00:01 compare equal, and without macRead the
// part is empty whatever mac holds. The four texts go into one arg() call, which fills all places
// in one pass, so a "%1" in a name is not replaced again.
QString describe(const DeviceListEntry &e)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(e.name, e.macRead ? DeviceListFile::macText(e.mac) : QString(), e.ip, e.isRemote ? QStringLiteral("1") : QStringLiteral("0"));
}

// As a list of strings, a failing QCOMPARE can name the first index that differs and print both
// texts.
QStringList describe(const QList<DeviceListEntry> &list)
{
    QStringList out;
    for (const DeviceListEntry &e : list)
        out << describe(e);
    return out;
}

// Pastes the bytes in as they are, without a check or escaping, so a row can pass a faulty value
// such as "{}" and still have a correct frame around it.
QByteArray jsonDoc(const QByteArray &devices)
{
    return R"({"format":"tarvex-device-list","version":1,"devices":)" + devices + "}";
}

const QByteArray CsvHead = "name,mac,address,remote\r\n";

} // namespace

// Qt Test calls each function ending in _data first and then runs the test of the same name once
// per row, with QFETCH reading the columns by name. A column name therefore has to be the same in
// both functions.
class TestDeviceListFile : public QObject
{
    Q_OBJECT

private slots:
    // Each row holds a document, the capacity passed to the reader and the exact error text.
    // Places inside the list are zero-based paths such as devices[3].mac. The capacity of 1000 is
    // far above what these rows hold, so it plays a part just in the last one.
    void refusesMalformedJson_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QString>("error");

        // A device without a fault, put before a faulty one to show that the index in the error is
        // counted and not fixed at 0.
        const QByteArray ok = R"({"name":"a","mac":null,"address":"10.0.0.1"})";
        // Lines and columns count from 1: on the third line two blanks, "version":, a blank, the 1
        // and another blank take 15 characters, so 3:16 is the stray x.
        QTest::newRow("syntax error on line 3")
            << QByteArray("{\n  \"format\": \"tarvex-device-list\",\n  \"version\": 1 x\n}") << 1000
            << "line 3:16: unterminated object";
        // The text is 45 characters long, so 1:45 is its last character, the bracket that opens
        // the array.
        QTest::newRow("cut short") << QByteArray("{\"format\": \"tarvex-device-list\", \"devices\": [") << 1000
                                   << "line 1:45: unterminated array";
        QTest::newRow("not an object") << QByteArray("[1, 2]") << 1000 << "the document is not a JSON object";
        QTest::newRow("format missing") << QByteArray(R"({"version":1,"devices":[]})") << 1000 << "format: missing";
        QTest::newRow("other format") << QByteArray(R"({"format":"other","version":1,"devices":[]})") << 1000
                                      << "format: not \"tarvex-device-list\"";
        QTest::newRow("version missing") << QByteArray(R"({"format":"tarvex-device-list","devices":[]})") << 1000
                                         << "version: missing";
        QTest::newRow("version 2") << QByteArray(R"({"format":"tarvex-device-list","version":2,"devices":[]})")
                                   << 1000 << "version: only 1 is known";
        // A version has to be the number 1. The text "1" is not converted and gets the same
        // message as an unknown number.
        QTest::newRow("version as text") << QByteArray(R"({"format":"tarvex-device-list","version":"1","devices":[]})")
                                         << 1000 << "version: only 1 is known";
        // An unknown key is refused and not passed over, so a misspelt field cannot be lost
        // without notice.
        QTest::newRow("unknown field") << QByteArray(R"({"format":"tarvex-device-list","version":1,"devices":[],"x":1})")
                                       << 1000 << "x: unknown field";
        QTest::newRow("devices missing") << QByteArray(R"({"format":"tarvex-device-list","version":1})") << 1000
                                         << "devices: missing";
        QTest::newRow("devices not a list") << jsonDoc("{}") << 1000 << "devices: not a list";
        QTest::newRow("device not an object") << jsonDoc("[" + ok + ",7]") << 1000 << "devices[1]: not an object";
        // The first three devices are valid and the G in the fourth is no hex digit, so the path
        // has to say index 3.
        QTest::newRow("bad MAC at index 3")
            << jsonDoc("[" + ok + R"(,{"name":"b","mac":null,"address":"10.0.0.2"},)"
                       + R"({"name":"c","mac":null,"address":"10.0.0.3"},)"
                       + R"({"name":"d","mac":"D8:B0:4C:00:00:0G","address":"10.0.0.4"}])")
            << 1000 << "devices[3].mac: not a MAC address";
        // Colons and dashes are both accepted as separators, but one MAC has to keep to one of
        // them.
        QTest::newRow("MAC with two separators")
            << jsonDoc(R"([{"name":"a","mac":"D8:B0-4C:00:00:01","address":"10.0.0.1"}])") << 1000
            << "devices[0].mac: not a MAC address";
        QTest::newRow("MAC of five bytes") << jsonDoc(R"([{"name":"a","mac":"D8:B0:4C:00:00","address":"10.0.0.1"}])")
                                           << 1000 << "devices[0].mac: not a MAC address";
        QTest::newRow("MAC a number") << jsonDoc(R"([{"name":"a","mac":5,"address":"10.0.0.1"}])") << 1000
                                      << "devices[0].mac: not a text or null";
        // No MAC is written as null or by leaving the key out. An empty text is refused, with a
        // hint at the right spelling.
        QTest::newRow("MAC empty") << jsonDoc(R"([{"name":"a","mac":"","address":"10.0.0.1"}])") << 1000
                                   << "devices[0].mac: empty (write null for none)";
        QTest::newRow("address missing") << jsonDoc(R"([{"name":"a","mac":null}])") << 1000
                                         << "devices[0].address: missing";
        QTest::newRow("address a number") << jsonDoc(R"([{"name":"a","address":10}])") << 1000
                                          << "devices[0].address: not a text";
        QTest::newRow("remote without address")
            << jsonDoc(R"([{"name":"r","mac":null,"address":"","remote":true}])") << 1000
            << "devices[0].address: empty for a remote device";
        // A MAC does not stand in for the address of a remote device. For a device that is not
        // remote it does: the round trip below reads one with a MAC and no address.
        QTest::newRow("remote with MAC, no address")
            << jsonDoc(R"([{"name":"r","mac":"D8:B0:4C:00:00:01","address":"","remote":true}])") << 1000
            << "devices[0].address: empty for a remote device";
        QTest::newRow("neither MAC nor address") << jsonDoc(R"([{"name":"a","mac":null,"address":""}])") << 1000
                                                 << "devices[0].address: empty for a device without a MAC";
        QTest::newRow("address with a blank") << jsonDoc(R"([{"name":"a","address":"10.0.0.1 x"}])") << 1000
                                              << "devices[0].address: holds a blank or a control character";
        QTest::newRow("remote as text") << jsonDoc(R"([{"name":"a","address":"10.0.0.1","remote":"yes"}])") << 1000
                                        << "devices[0].remote: not true or false";
        // In the raw string the escape reaches the JSON parser as written, and the parser turns it
        // into the control character. The check therefore sees the decoded name, and the error
        // gives the code in four hex digits.
        QTest::newRow("name with a bell") << jsonDoc(R"([{"name":"a\u0007b","address":"10.0.0.1"}])") << 1000
                                          << "devices[0].name: holds the control character U+0007";
        QTest::newRow("name with a line break") << jsonDoc(R"([{"name":"a\nb","address":"10.0.0.1"}])") << 1000
                                                << "devices[0].name: holds the control character U+000A";
        QTest::newRow("name with a tab") << jsonDoc(R"([{"name":"a\tb","address":"10.0.0.1"}])") << 1000
                                         << "devices[0].name: holds the control character U+0009";
        QTest::newRow("name a number") << jsonDoc(R"([{"name":1,"address":"10.0.0.1"}])") << 1000
                                       << "devices[0].name: not a text";
        QTest::newRow("unknown device field") << jsonDoc(R"([{"name":"a","address":"10.0.0.1","colour":"red"}])")
                                              << 1000 << "devices[0].colour: unknown field";
        // MACs are compared as bytes after parsing, so capitals and separators make no difference.
        // The error gives the MAC in the macText() spelling and points back to the device that had
        // it first.
        QTest::newRow("same MAC twice, other spelling")
            << jsonDoc(R"([{"name":"a","mac":"D8:B0:4C:00:00:01","address":"10.0.0.1"},)"
                       R"({"name":"b","mac":null,"address":"10.0.0.2"},)"
                       R"({"name":"c","mac":"d8-b0-4c-00-00-01","address":"10.0.0.3"}])")
            << 1000 << "devices[2].mac: D8:B0:4C:00:00:01 is also at devices[0]";
        // Without a MAC the address is what tells devices apart, so it may not come twice.
        QTest::newRow("same address twice without MAC")
            << jsonDoc(R"([{"name":"a","address":"host.example","remote":true},)"
                       R"({"name":"b","address":"host.example","remote":true}])")
            << 1000 << "devices[1].address: host.example is also at devices[0]";
        // The three copies also share one address, yet the expected error is the count: capacity
        // is reported ahead of the duplicate.
        QTest::newRow("more than the list holds") << jsonDoc("[" + ok + "," + ok + "," + ok + "]") << 2
                                                  << "devices: 3 devices, more than the list holds (2)";
    }
    void refusesMalformedJson()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, capacity);
        QFETCH(QString, error);
        const DeviceListReadResult r = DeviceListFile::readJson(content, capacity);
        QCOMPARE(r.error, error);
        QVERIFY(!r.ok());
        // A refused file gives no entries at all, even where valid devices come before the fault,
        // as in the row with the bad MAC at index 3. A caller cannot take over half a list.
        QVERIFY(r.entries.isEmpty());
    }

    // Faults in a cell's value are placed by line and column letter, faults in the quoting by line
    // and character, both counted from 1. Lines are those of the file and not the number of the
    // device.
    void refusesMalformedCsv_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QString>("error");

        QTest::newRow("empty") << QByteArray() << 1000 << "line 1: no header (name,mac,address,remote)";
        QTest::newRow("other header") << QByteArray("name,address\r\n") << 1000
                                      << "line 1: the header is not name,mac,address,remote";
        // The header has to match in its capitals too, while the values below it are read more
        // freely: TRUE passes as true.
        QTest::newRow("header in capitals") << QByteArray("Name,MAC,Address,Remote\r\n") << 1000
                                            << "line 1: the header is not name,mac,address,remote";
        QTest::newRow("bad MAC on line 3")
            << CsvHead + "a,,10.0.0.1,false\r\nb,D8:B0:4C:00:00:0G,10.0.0.2,false\r\n" << 1000
            << "line 3, column B (mac): not a MAC address";
        QTest::newRow("remote neither true nor false") << CsvHead + "a,,10.0.0.1,maybe\r\n" << 1000
                                                       << "line 2, column D (remote): not true or false";
        // Every row needs all four cells. An empty remote cell is allowed, but its comma has to be
        // there.
        QTest::newRow("too few cells") << CsvHead + "a,,10.0.0.1\r\n" << 1000 << "line 2: 3 cells, the header has 4";
        QTest::newRow("too many cells") << CsvHead + "a,,10.0.0.1,false,x\n" << 1000
                                        << "line 2: 5 cells, the header has 4";
        // The fault shows only at the end of the file, but the place given is the opening quote,
        // where the user has to look.
        QTest::newRow("quote not closed") << CsvHead + "\"abc,,10.0.0.1,false\r\n" << 1000
                                          << "line 2, character 1: a quoted cell is not closed";
        QTest::newRow("quote inside a plain cell") << CsvHead + "ab\"c,,10.0.0.1,false\r\n" << 1000
                                                   << "line 2, character 3: a quote inside a cell that is not quoted";
        // The closing quote is character 4, so the c after it is character 5.
        QTest::newRow("text after a closing quote") << CsvHead + "\"ab\"c,,10.0.0.1,false\r\n" << 1000
                                                    << "line 2, character 5: text after the closing quote of a cell";
        // A carriage return counts as part of a line end only when a line feed follows. Here a
        // comma does.
        QTest::newRow("lone carriage return") << CsvHead + "a\r,,10.0.0.1,false\r\n" << 1000
                                              << "line 2, character 2: a carriage return outside quotes";
        QTest::newRow("line count goes on inside quotes")
            << CsvHead + "\"two\nlines\",,10.0.0.1,false\r\nx\"y,,10.0.0.2,false\r\n" << 1000
            << "line 4, character 2: a quote inside a cell that is not quoted";
        // Quotes allow the break as far as splitting into cells goes. The name check then refuses
        // it and names the first control character, the carriage return.
        QTest::newRow("line break in a quoted name") << CsvHead + "\"two\r\nlines\",,10.0.0.1,false\r\n" << 1000
                                                     << "line 2, column A (name): holds the control character U+000D";
        QTest::newRow("remote without address") << CsvHead + "r,,,true\r\n" << 1000
                                                << "line 2, column C (address): empty for a remote device";
        QTest::newRow("same MAC twice")
            << CsvHead + "a,D8:B0:4C:00:00:01,10.0.0.1,false\r\nb,d8:b0:4c:00:00:01,10.0.0.2,false\r\n" << 1000
            << "line 3, column B (mac): D8:B0:4C:00:00:01 is also at line 2";
        // The byte 0xFF never occurs in UTF-8, so this row cannot be decoded. The error still
        // names its line.
        QTest::newRow("not UTF-8") << CsvHead + "a\xff,,10.0.0.1,false\r\n" << 1000 << "line 2: not UTF-8 text";
        QTest::newRow("more than the list holds") << CsvHead + "a,,10.0.0.1,false\r\n\r\nb,,10.0.0.2,false\r\n" << 1
                                                  << "line 4: 2 devices, more than the list holds (1)";
    }
    void refusesMalformedCsv()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, capacity);
        QFETCH(QString, error);
        const DeviceListReadResult r = DeviceListFile::readCsv(content, capacity);
        QCOMPARE(r.error, error);
        QVERIFY(r.entries.isEmpty());
    }

    // Rows are lists in the text form of dev(). They hold what a user may have in the list and
    // both formats have to carry unchanged.
    void readsWhatItWrites_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::newRow("empty") << QStringList{};
        // Names starting with =, +, - or @ get an apostrophe in front in the CSV. The row that
        // starts with an apostrophe of its own checks that reading does not strip one that belongs
        // to the name. The last row has an empty name, which is allowed.
        QTest::newRow("names of every kind") << QStringList{
            "Pförtner Süd|D8:B0:4C:00:00:01|10.66.0.11|0",
            "泵房 一号|D8:B0:4C:00:00:02|10.66.0.12|0",
            "Hall, \"east\" side|d8:b0:4c:00:00:0a|10.66.0.13|0",
            "=cmd|' /C calc'!A0|D8:B0:4C:00:00:03|10.66.0.14|0",
            "-5 dB||10.66.0.15|0",
            "+1|D8:B0:4C:00:00:04|10.66.0.16|0",
            "@SUM(A1)|D8:B0:4C:00:00:05|10.66.0.17|0",
            "'quoted'|D8:B0:4C:00:00:06|10.66.0.18|0",
            "|D8:B0:4C:00:00:07|10.66.0.19|0",
        };
        // The allowed mixtures: remote with and without a MAC, and not remote with just an address
        // or just a MAC.
        QTest::newRow("remote and without MAC") << QStringList{
            "Far away||pump.example.org|1",
            "Remote with MAC|D8:B0:4C:00:00:08|203.0.113.7|1",
            "LAN, MAC not known yet||10.66.0.20|0",
            "MAC only|D8:B0:4C:00:00:09||0",
        };
    }
    // Takes each list through write(), formatOf(), read() and merge() in both formats and compares
    // the text forms with the start, so a loss in any of these steps shows.
    void readsWhatItWrites()
    {
        QFETCH(QStringList, list);
        // dev() splits on '|': the formula row carries one more.
        QList<DeviceListEntry> entries;
        for (const QString &s : list) {
            // The row's text only selects this branch. MAC and address are given again here, so a
            // change to that row in the data function has to be repeated.
            if (s.startsWith(QLatin1String("=cmd"))) {
                DeviceListEntry e = dev(QStringLiteral("x|D8:B0:4C:00:00:03|10.66.0.14|0"));
                e.name = QStringLiteral("=cmd|' /C calc'!A0");
                entries << e;
            } else {
                entries << dev(s);
            }
        }
        for (DeviceListFormat format : {DeviceListFormat::Json, DeviceListFormat::Csv}) {
            const QByteArray bytes = DeviceListFile::write(entries, format);
            // The file is written without a byte order mark, though the readers accept one.
            QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
            // With an empty file name the content alone has to tell the format, even for an empty
            // list.
            QCOMPARE(DeviceListFile::formatOf(QString(), bytes), format);
            const DeviceListReadResult back = DeviceListFile::read(bytes, format);
            QVERIFY2(back.ok(), qPrintable(back.error));
            QCOMPARE(describe(back.entries), describe(entries));
            // Into an empty list: the same list, every device added.
            const DeviceListMerge::Result merged = DeviceListMerge::merge({}, back.entries);
            QCOMPARE(describe(merged.entries), describe(entries));
            QCOMPARE(merged.added, entries.size());
            QCOMPARE(merged.updated + merged.skipped, 0);
        }
    }

    void csvGuardsFormulasAndQuotes()
    {
        DeviceListEntry formula = dev(QStringLiteral("x||10.0.0.1|0"));
        // This name needs all three steps: the apostrophe goes in front, each quote inside is
        // doubled, and the cell is put in quotes because of its quotes and comma. The name -1
        // needs just the apostrophe, and "a, b" just the outer quotes.
        formula.name = QStringLiteral("=HYPERLINK(\"http://x\",\"y\")");
        const QList<DeviceListEntry> entries{formula, dev(QStringLiteral("-1||10.0.0.2|0")),
                                           dev(QStringLiteral("a, b||10.0.0.3|0"))};
        const QByteArray csv = DeviceListFile::toCsv(entries);
        QCOMPARE(csv, CsvHead + "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",,10.0.0.1,false\r\n"
                                "'-1,,10.0.0.2,false\r\n"
                                "\"a, b\",,10.0.0.3,false\r\n");
        // No line of the file starts a cell with a formula character.
        for (const QByteArray &line : csv.split('\n')) {
            // The split also cuts at commas inside quotes, so it tests more pieces than there are
            // cells. For a quoted cell it sees the quote first; that the apostrophe follows is
            // proved by the exact compare above.
            for (const QByteArray &cell : line.split(','))
                QVERIFY2(cell.isEmpty() || !QByteArray("=+-@").contains(cell.at(0)), cell.constData());
        }
        // Reading takes the apostrophe off again, so the guard stays in the file and does not end
        // up in the list.
        QCOMPARE(describe(DeviceListFile::readCsv(csv).entries), describe(entries));
        // csvCell() quotes a line break but keeps it. Turning control characters into blanks is
        // therefore a step of its own in the writer, tested below.
        QCOMPARE(DeviceListFile::csvCell(QStringLiteral("two\nlines")), QStringLiteral("\"two\nlines\""));
    }

    void writerKeepsNamesAsTheListKeepsThem()
    {
        // A name from a device may hold control characters; the file gets
        // the blanks program.ini would keep, so it reads back.
        const QList<DeviceListEntry> entries{dev(QStringLiteral(" Pump\r\nhouse\t||10.0.0.1|0"))};
        for (DeviceListFormat format : {DeviceListFormat::Json, DeviceListFormat::Csv}) {
            const DeviceListReadResult back = DeviceListFile::read(DeviceListFile::write(entries, format), format);
            QVERIFY2(back.ok(), qPrintable(back.error));
            // The carriage return and the line feed become one blank each, which gives the two in
            // the middle. The leading blank and the one from the tab at the end are trimmed. Left
            // as they were, the reader would refuse the name.
            QCOMPARE(back.entries.value(0).name, QStringLiteral("Pump  house"));
        }
    }

    // Covers what the readers accept but the writer does not produce, such as a file edited by
    // hand or saved by another program.
    void acceptsByteOrderMarkAndOtherSpellings()
    {
        const QByteArray bom("\xEF\xBB\xBF");
        // Has the mark before the header, line feeds alone, a MAC in small letters with dashes,
        // and remote as TRUE, 0 and empty. The MAC of all zeros on the last row is read as no MAC,
        // so the expected text has an empty part there.
        const DeviceListReadResult csv = DeviceListFile::readCsv(
            bom + "name,mac,address,remote\nA,d8-b0-4c-00-00-01,10.0.0.1,TRUE\nB,,10.0.0.2,0\nC,00:00:00:00:00:00,10.0.0.3,\n");
        QVERIFY2(csv.ok(), qPrintable(csv.error));
        QCOMPARE(describe(csv.entries), (QStringList{"A|D8:B0:4C:00:00:01|10.0.0.1|1", "B||10.0.0.2|0", "C||10.0.0.3|0"}));
        const QByteArray json = bom + jsonDoc(R"([{"name":"A","address":"10.0.0.1"}])");
        // The mark is no content: the brace after it tells JSON.
        QCOMPARE(DeviceListFile::formatOf(QStringLiteral("list.txt"), json), DeviceListFormat::Json);
        const DeviceListReadResult j = DeviceListFile::readJson(json);
        QVERIFY2(j.ok(), qPrintable(j.error));
        QCOMPARE(describe(j.entries), QStringList{"A||10.0.0.1|0"});
    }

    // The ending of the name decides first, in capitals or not. For a name without a known ending,
    // such as list.txt, an opening brace after any white space means JSON and anything else CSV.
    void formatFromNameOrContent_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("format");
        QTest::newRow(".json wins over content") << "a.JSON" << QByteArray("name,mac") << int(DeviceListFormat::Json);
        QTest::newRow(".csv wins over content") << "a.csv" << QByteArray("{}") << int(DeviceListFormat::Csv);
        QTest::newRow("brace first") << "list" << QByteArray("\n\t {") << int(DeviceListFormat::Json);
        QTest::newRow("anything else") << "list.txt" << QByteArray("name,mac") << int(DeviceListFormat::Csv);
    }
    void formatFromNameOrContent()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(int, format);
        QCOMPARE(int(DeviceListFile::formatOf(fileName, content)), format);
    }

    // outcomes and listIndexes hold one item per imported device, in the order of the import. The
    // index is the device's place in the merged list, or -1 if it did not get one.
    void merge_data()
    {
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QStringList>("imported");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QStringList>("merged");
        QTest::addColumn<QString>("outcomes"); // A added, U updated, S skipped, F skipped: full
        QTest::addColumn<QList<int>>("listIndexes");

        const QString a = QStringLiteral("Hall|D8:B0:4C:00:00:01|10.0.0.1|0");
        QTest::newRow("new device added at the end")
            << QStringList{a} << QStringList{"Yard|D8:B0:4C:00:00:02|10.0.0.2|0"} << 1000
            << QStringList{a, "Yard|D8:B0:4C:00:00:02|10.0.0.2|0"} << "A" << QList<int>{1};
        // A skipped device still reports the place of the one it matches, here 0.
        QTest::newRow("identical skipped") << QStringList{a} << QStringList{a} << 1000 << QStringList{a} << "S"
                                           << QList<int>{0};
        // The MAC finds the device although name and address both differ. It is changed where it
        // stands, so the order of the list stays.
        QTest::newRow("same MAC, new name and address")
            << QStringList{"Old||10.0.0.9|0", a} << QStringList{"Hall 2|D8:B0:4C:00:00:01|10.0.0.5|0"} << 1000
            << QStringList{"Old||10.0.0.9|0", "Hall 2|D8:B0:4C:00:00:01|10.0.0.5|0"} << "U" << QList<int>{1};
        // The imported device has the address of entry 0 and the MAC of entry 1. The MAC wins, so
        // entry 1 changes and entry 0 stays, and both then have the same address.
        QTest::newRow("MAC match before address match")
            << QStringList{"Other||10.0.0.5|0", a} << QStringList{"Moved|D8:B0:4C:00:00:01|10.0.0.5|0"} << 1000
            << QStringList{"Other||10.0.0.5|0", "Moved|D8:B0:4C:00:00:01|10.0.0.5|0"} << "U" << QList<int>{1};
        // An address match does not count when both sides have a MAC and the two differ.
        QTest::newRow("two MACs at one address are two devices")
            << QStringList{a} << QStringList{"New|D8:B0:4C:00:00:02|10.0.0.1|0"} << 1000
            << QStringList{a, "New|D8:B0:4C:00:00:02|10.0.0.1|0"} << "A" << QList<int>{1};
        QTest::newRow("remote by address") << QStringList{"Far||pump.example|1"}
                                           << QStringList{"Far away||pump.example|1"} << 1000
                                           << QStringList{"Far away||pump.example|1"} << "U" << QList<int>{0};
        // Matched by address, since the file has no MAC. The missing MAC does not erase the known
        // one, and as nothing else differs the outcome is skipped and not updated.
        QTest::newRow("no MAC in the file keeps the list's")
            << QStringList{a} << QStringList{"Hall||10.0.0.1|0"} << 1000 << QStringList{a} << "S" << QList<int>{0};
        QTest::newRow("file's MAC fills in a device without one")
            << QStringList{"Hall||10.0.0.1|0"} << QStringList{a} << 1000 << QStringList{a} << "U" << QList<int>{0};
        QTest::newRow("becomes remote") << QStringList{"X||10.0.0.7|0"} << QStringList{"X||10.0.0.7|1"} << 1000
                                        << QStringList{"X||10.0.0.7|1"} << "U" << QList<int>{0};
        // With room for two, B takes the last place at index 1, C finds the list full, a is
        // already there at 0, and D finds it full again. A full list does not end the merge, or a
        // would not be matched.
        QTest::newRow("beyond capacity the rest is skipped")
            << QStringList{a} << QStringList{"B||10.0.0.2|0", "C||10.0.0.3|0", a, "D||10.0.0.4|0"} << 2
            << QStringList{a, "B||10.0.0.2|0"} << "AFSF" << QList<int>{1, -1, 0, -1};
        // An update takes no new place, so it goes through with the list at its capacity.
        QTest::newRow("a full list still updates")
            << QStringList{a, "B||10.0.0.2|0"} << QStringList{"Renamed|D8:B0:4C:00:00:01|10.0.0.1|0"} << 2
            << QStringList{"Renamed|D8:B0:4C:00:00:01|10.0.0.1|0", "B||10.0.0.2|0"} << "U" << QList<int>{0};
    }
    void merge()
    {
        QFETCH(QStringList, current);
        QFETCH(QStringList, imported);
        QFETCH(int, capacity);
        QFETCH(QStringList, merged);
        QFETCH(QString, outcomes);
        QFETCH(QList<int>, listIndexes);
        const DeviceListMerge::Result r = DeviceListMerge::merge(devs(current), devs(imported), capacity);
        QCOMPARE(describe(r.entries), merged);
        QString got;
        QList<int> indexes;
        for (const DeviceListMerge::Change &c : r.changes) {
            // The letter is picked by the number of the outcome, so the order A, U, S, F has to
            // follow the order of the enum. Reordering the enum breaks this line without a compile
            // error.
            got += QStringLiteral("AUSF").at(int(c.outcome));
            indexes << c.listIndex;
            // The index was appended just above, so size minus one is the position of this change:
            // there is one change per imported device, in import order.
            QCOMPARE(c.importIndex, int(indexes.size()) - 1);
        }
        QCOMPARE(got, outcomes);
        QCOMPARE(indexes, listIndexes);
        QCOMPARE(r.added, int(outcomes.count(u'A')));
        QCOMPARE(r.updated, int(outcomes.count(u'U')));
        // skipped counts both kinds and skippedFull just those without room. For "AFSF" that is 1
        // added, 0 updated, 3 skipped and 2 of them full.
        QCOMPARE(r.skipped, int(outcomes.count(u'S') + outcomes.count(u'F')));
        QCOMPARE(r.skippedFull, int(outcomes.count(u'F')));
    }
};

// Runs the tests with a core application, so no display is needed. The moc file has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDeviceListFile)
#include "tst_devicelistfile.moc"
