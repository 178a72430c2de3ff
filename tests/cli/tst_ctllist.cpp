// tarvexctl list export and import as processes on a settings folder of
// the test's own (--settings-dir): what is written, what program.ini keeps,
// the exit codes, and that a refused file changes nothing.

#include "TestFiles.h"

#include "settings/DeviceListFile.h"
#include "settings/ProgramIni.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

// Starts the built tarvexctl as a separate process for each step and judges it by exit code,
// standard output, standard error and the bytes of program.ini afterwards. init() writes SeedIni
// back before each test and each data row, so a row never sees the device list an earlier one
// left. ctl() puts --settings-dir in front of the arguments and collects the results in a Run. The
// tests then compare program.ini with SeedIni where nothing may change, or read it with
// readDevList() where an import has to show.
struct Run
{
    // Keeps -1 when the process did not finish or did not start, which matches none of the codes
    // 0, 2 and 4 the tests expect.
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Two devices that between them cover the hard cases: a local one with a MAC, and a remote one
// whose MAC is all zeros and whose name holds a comma and quotes. The comment line and the
// [System] and [Other] sections are there to show that an import leaves foreign lines alone. Line
// ends are CRLF, and comparisons are made on bytes, so they count.
const QByteArray SeedIni = "; kept as it is\r\n"
                           "[System]\r\n"
                           "Language=0\r\n"
                           "GPIOPort=8899\r\n"
                           "[DevList]\r\n"
                           "Count=2\r\n"
                           "[0]\r\n"
                           "IsRemote=0\r\n"
                           "IP=10.66.0.11\r\n"
                           "Name=Hall\r\n"
                           "MAC=D8 B0 4C 00 00 01 \r\n"
                           "[1]\r\n"
                           "IsRemote=1\r\n"
                           "IP=pump.example\r\n"
                           "Name=Far, \"away\"\r\n"
                           "MAC=00 00 00 00 00 00 \r\n"
                           "[Other]\r\n"
                           "Key=value\r\n";

} // namespace

class TestCtlList : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole test object, removed with it. Files such as out.csv stay between
    // tests; only program.ini is renewed.
    QTemporaryDir FDir;

    QString settings() const { return FDir.filePath(QStringLiteral("settings")); }
    QString ini() const { return settings() + QStringLiteral("/program.ini"); }
    QString file(const char *name) const { return FDir.filePath(QString::fromLatin1(name)); }

    // Runs the program to its end and returns what it printed. An empty folder argument means the
    // seeded settings; the import into a fresh folder passes its own.
    Run ctl(const QStringList &arguments, const QString &folder = {})
    {
        QProcess p;
        p.start(QStringLiteral(TARVEXCTL_PROGRAM),
                QStringList{QStringLiteral("--settings-dir"), folder.isEmpty() ? settings() : folder} + arguments);
        Run r;
        // False after 30 seconds and also when the program could not be started. The killed
        // process is waited for, so that QProcess is not destroyed while it still runs.
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        // A crash gets -2, because exitCode() has no meaning unless the process ended normally.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = p.readAllStandardOutput();
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private slots:
    // QtTest calls this before every test function and, for data-driven ones, before every row.
    void init()
    {
        QVERIFY(FDir.isValid());
        WriteTestFile(ini(), SeedIni);
    }

    void exportWritesEveryFormat()
    {
        Run r = ctl({QStringLiteral("list"), QStringLiteral("export"), file("out.csv")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        QCOMPARE(QString::fromUtf8(r.out), QStringLiteral("2 device(s) written to %1.\n").arg(file("out.csv")));
        // The MAC is written with colons although the ini holds it with spaces, and the all-zero
        // MAC becomes an empty cell. The name with a comma is quoted and its inner quotes are
        // doubled, so Far, "away" becomes "Far, ""away""".
        QCOMPARE(ReadTestFile(file("out.csv")), QByteArray("name,mac,address,remote\r\n"
                                                           "Hall,D8:B0:4C:00:00:01,10.66.0.11,false\r\n"
                                                           "\"Far, \"\"away\"\"\",,pump.example,true\r\n"));

        // A file name of - sends the list to standard output. There is no file extension to go by,
        // so the format is given.
        r = ctl({QStringLiteral("list"), QStringLiteral("export"), QStringLiteral("-"), QStringLiteral("--format"),
                 QStringLiteral("json")});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject doc = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(doc.value(QStringLiteral("format")).toString(), QStringLiteral("tarvex-device-list"));
        const QJsonArray devices = doc.value(QStringLiteral("devices")).toArray();
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices.at(0).toObject().value(QStringLiteral("mac")).toString(), QStringLiteral("D8:B0:4C:00:00:01"));
        // JSON marks the missing MAC as null, where CSV leaves the cell empty.
        QVERIFY(devices.at(1).toObject().value(QStringLiteral("mac")).isNull());
        QCOMPARE(devices.at(1).toObject().value(QStringLiteral("remote")).toBool(), true);
        // Exporting changes nothing.
        QCOMPARE(ReadTestFile(ini()), SeedIni);
    }

    void importMergesAndKeepsEveryOtherLine()
    {
        // One entry for each outcome: Hall 2 has the MAC of the stored Hall but a new name and
        // address, so it updates; the second equals the stored remote device, so it is skipped;
        // Yard has a MAC the list lacks, so it is added.
        WriteTestFile(file("in.json"),
                      "{\"format\":\"tarvex-device-list\",\"version\":1,\"devices\":[\n"
                      "{\"name\":\"Hall 2\",\"mac\":\"D8:B0:4C:00:00:01\",\"address\":\"10.66.0.21\",\"remote\":false},\n"
                      "{\"name\":\"Far, \\\"away\\\"\",\"mac\":null,\"address\":\"pump.example\",\"remote\":true},\n"
                      "{\"name\":\"Yard\",\"mac\":\"D8:B0:4C:00:00:02\",\"address\":\"10.66.0.12\",\"remote\":false}]}");

        // A dry run tells and writes nothing.
        Run r = ctl({QStringLiteral("list"), QStringLiteral("import"), file("in.json"), QStringLiteral("--dry-run"),
                     QStringLiteral("--json")});
        QCOMPARE(r.exitCode, 0);
        QJsonObject doc = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(doc.value(QStringLiteral("ok")).toBool(), true);
        QCOMPARE(doc.value(QStringLiteral("added")).toInt(), 1);
        QCOMPARE(doc.value(QStringLiteral("updated")).toInt(), 1);
        QCOMPARE(doc.value(QStringLiteral("skipped")).toInt(), 1);
        QCOMPARE(doc.value(QStringLiteral("dry_run")).toBool(), true);
        const QJsonArray devices = doc.value(QStringLiteral("devices")).toArray();
        QStringList outcomes;
        for (const QJsonValue &d : devices)
            outcomes << d.toObject().value(QStringLiteral("outcome")).toString();
        // The outcomes follow the order of the entries in the imported file.
        QCOMPARE(outcomes, (QStringList{"updated", "skipped", "added"}));
        QCOMPARE(ReadTestFile(ini()), SeedIni);

        r = ctl({QStringLiteral("list"), QStringLiteral("import"), file("in.json")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains("1 added, 1 updated, 1 skipped."), r.out.constData());
        // Kept for the second import below, which must leave exactly these bytes.
        const QByteArray after = ReadTestFile(ini());
        // Each block is searched as one piece, so its lines must also have stayed together and in
        // order, comment and CRLF included.
        for (const char *kept : {"; kept as it is\r\n[System]\r\nLanguage=0\r\nGPIOPort=8899\r\n", "[Other]\r\nKey=value\r\n"})
            QVERIFY2(after.contains(kept), after.constData());
        const DeviceListData list = readDevList(IniFile(ini()));
        QCOMPARE(list.entries.size(), 3);
        // The updated device keeps its place at index 0, and the new one is appended after the two
        // stored ones.
        QCOMPARE(list.entries.at(0).name, QStringLiteral("Hall 2"));
        QCOMPARE(list.entries.at(0).ip, QStringLiteral("10.66.0.21"));
        QCOMPARE(list.entries.at(1).name, QStringLiteral("Far, \"away\""));
        QCOMPARE(list.entries.at(2).name, QStringLiteral("Yard"));
        QCOMPARE(DeviceListFile::macText(list.entries.at(2).mac), QStringLiteral("D8:B0:4C:00:00:02"));

        // The same file again changes nothing.
        r = ctl({QStringLiteral("list"), QStringLiteral("import"), file("in.json")});
        QCOMPARE(r.exitCode, 0);
        // The first import stored all three entries as they stand in the file, so now each of them
        // equals its stored device.
        QVERIFY2(r.out.contains("0 added, 0 updated, 3 skipped."), r.out.constData());
        QCOMPARE(ReadTestFile(ini()), after);
    }

    void refusedFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::newRow("bad MAC on line 3")
            << QByteArray("name,mac,address,remote\nNew,,10.66.0.30,false\nBad,D8:B0:4C,10.66.0.31,false\n")
            << "line 3, column B (mac): not a MAC address";
        QTest::newRow("JSON cut short") << QByteArray("{\"format\":\"tarvex-device-list\",\n\"devices\": [")
                                        << "line 2:12: unterminated array";
    }
    void refusedFileChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        WriteTestFile(file("bad.txt"), content);
        const Run r = ctl({QStringLiteral("list"), QStringLiteral("import"), file("bad.txt")});
        // A bad file is exit code 4, as for a file that cannot be read; 2 is kept for a wrong
        // command line.
        QCOMPARE(r.exitCode, 4);
        QCOMPARE(r.err, QStringLiteral("tarvexctl: %1 is not a valid device list; nothing was changed: %2\n")
                            .arg(file("bad.txt"), error));
        QCOMPARE(ReadTestFile(ini()), SeedIni);
    }

    void usageAndLocalErrors_data()
    {
        // Rows with code 2 are refused for their words, rows with 4 for a path. The directory
        // /nonexistent must be absent on the test machine.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("errorHas");
        QTest::newRow("no action") << QStringList{"list"} << 2 << "use: tarvexctl list export FILE";
        QTest::newRow("no file") << QStringList{"list", "export"} << 2 << "use: tarvexctl list";
        QTest::newRow("unknown action") << QStringList{"list", "merge", "x.json"} << 2 << "use: tarvexctl list";
        QTest::newRow("unknown format") << QStringList{"list", "export", "x", "--format", "xml"} << 2
                                        << "--format takes json or csv";
        QTest::newRow("format on import") << QStringList{"list", "import", "x.csv", "--format", "csv"} << 2
                                          << "--format is an option of list export";
        QTest::newRow("dry run on export") << QStringList{"list", "export", "x.csv", "--dry-run"} << 2
                                           << "--dry-run is an option of list import";
        QTest::newRow("option of another command") << QStringList{"list", "export", "x.csv", "--save"} << 2
                                                   << "--save is not an option of list";
        QTest::newRow("missing file") << QStringList{"list", "import", "/nonexistent/x.json"} << 4
                                      << "Cannot read /nonexistent/x.json";
        QTest::newRow("unwritable file") << QStringList{"list", "export", "/nonexistent/x.json"} << 4
                                         << "Cannot write /nonexistent/x.json";
    }
    void usageAndLocalErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, errorHas);
        const Run r = ctl(arguments);
        QCOMPARE(r.exitCode, exitCode);
        // Only part of the message is compared here, but the program's name must open it. That the
        // settings stay as seeded is checked for each row, the failed exports included.
        QVERIFY2(r.err.startsWith(QLatin1String("tarvexctl: ")) && r.err.contains(errorHas), qPrintable(r.err));
        QCOMPARE(ReadTestFile(ini()), SeedIni);
    }

    void exportThenImportIntoAnEmptyFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("json") << "all.json";
        QTest::newRow("csv") << "all.csv";
    }
    // The round trip has to bring back both devices, the quoted name and the missing MAC included,
    // from either format. The format is given on neither call, so it has to follow from the file.
    void exportThenImportIntoAnEmptyFolder()
    {
        QFETCH(QString, name);
        const QString path = FDir.filePath(name);
        QCOMPARE(ctl({QStringLiteral("list"), QStringLiteral("export"), path}).exitCode, 0);
        // The folder name contains the file name, so the json and csv rows do not import into each
        // other's list.
        const QString empty = FDir.filePath(QStringLiteral("empty-") + name);
        const Run r = ctl({QStringLiteral("list"), QStringLiteral("import"), path}, empty);
        QCOMPARE(r.exitCode, 0);
        const QList<DeviceListEntry> want = readDevList(IniFile(ini())).entries;
        const QList<DeviceListEntry> got = readDevList(IniFile(empty + QStringLiteral("/program.ini"))).entries;
        // Both lists are turned into JSON text first, which compares all exported fields at once
        // and shows them readably on failure.
        QCOMPARE(DeviceListFile::toJson(got), DeviceListFile::toJson(want));
        // Guards against two empty lists, which would also compare equal.
        QCOMPARE(got.size(), 2);
    }

    void helpAndCompletionKnowList()
    {
        Run r = ctl({QStringLiteral("--help")});
        QVERIFY(r.out.contains("  list      Export or import the saved device list."));
        r = ctl({QStringLiteral("--completion-words"), QStringLiteral("list")});
        for (const char *word : {"export", "import", "--format", "--dry-run", "json", "csv"})
            QVERIFY2(r.out.split(' ').contains(word) || r.out.contains(QByteArray(" ") + word), word);
        r = ctl({QStringLiteral("--man-page")});
        QVERIFY(r.out.contains("list export FILE"));
    }
};

QTEST_GUILESS_MAIN(TestCtlList)
#include "tst_ctllist.moc"
