#include <QtTest>

#include "TestFiles.h"

#include <QStringEncoder>

#include <sys/stat.h>

#include "TestSettings.h"

namespace {

QString iniPath(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("program.ini"));
}

DeviceListEntry entry(bool remote, const QString &ip, const QString &name, Bytes6 mac, bool macRead)
{
    DeviceListEntry e;
    e.isRemote = remote;
    e.ip = ip;
    e.name = name;
    e.mac = mac;
    e.macRead = macRead;
    return e;
}

void compareEntry(const DeviceListEntry &got, const DeviceListEntry &want)
{
    QCOMPARE(got.isRemote, want.isRemote);
    QCOMPARE(got.ip, want.ip);
    QCOMPARE(got.name, want.name);
    QCOMPARE(got.mac, want.mac);
    QCOMPARE(got.macRead, want.macRead);
}

} // namespace

class TestIni : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A language list that starts in English, as from a non-Chinese locale.
        QVERIFY(langDir.isValid());
        testSessionSlot() = std::make_unique<ProgramSession>(langDir.path(), QStringLiteral("C"));
        QVERIFY(!testSession().chinese());
    }

    void cleanup()
    {
        testSessionSlot().reset();
    }

    void readInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << "8080" << 8080;
        QTest::newRow("blanks around") << "  8080  " << 8080;
        QTest::newRow("0x hex") << "0x1F90" << 8080;
        QTest::newRow("0X lower digits") << "0X1f90" << 8080;
        QTest::newRow("$ hex") << "$1F90" << 8080;
        QTest::newRow("negative") << "-5" << -5;
        QTest::newRow("negative hex") << "-$10" << -16;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        QTest::newRow("too large") << "2147483648" << -7;
        QTest::newRow("hex too large") << "$80000000" << -7;
        QTest::newRow("letters") << "abc" << -7;
        QTest::newRow("trailing letters") << "12abc" << -7;
        QTest::newRow("inner blank") << "80 80" << -7;
        QTest::newRow("prefix only") << "0x" << -7;
        QTest::newRow("dollar only") << "$" << -7;
        QTest::newRow("hex without prefix") << "1F90" << -7;
        QTest::newRow("empty") << "" << -7;
    }

    void readInteger()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QTemporaryDir dir;
        WriteTestFile(iniPath(dir), "[S]\r\nK=" + text.toUtf8() + "\r\n");
        IniFile ini(iniPath(dir));
        QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), -7), expected);
    }

    void readBool_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("byDefaultFalse");
        QTest::addColumn<bool>("byDefaultTrue");
        QTest::newRow("1") << "1" << true << true;
        QTest::newRow("0") << "0" << false << false;
        QTest::newRow("any non-zero") << "-2" << true << true;
        QTest::newRow("hex zero") << "$0" << false << false;
        QTest::newRow("not an integer") << "abc" << false << true;
        QTest::newRow("word true") << "true" << false << true;
    }

    void readBool()
    {
        QFETCH(QString, text);
        QFETCH(bool, byDefaultFalse);
        QFETCH(bool, byDefaultTrue);
        QTemporaryDir dir;
        WriteTestFile(iniPath(dir), "[S]\r\nK=" + text.toUtf8() + "\r\n");
        IniFile ini(iniPath(dir));
        QCOMPARE(ini.readBool(QStringLiteral("S"), QStringLiteral("K"), false), byDefaultFalse);
        QCOMPARE(ini.readBool(QStringLiteral("S"), QStringLiteral("K"), true), byDefaultTrue);
    }

    void missingFileGivesDefaultsAndWritesNothing()
    {
        QTemporaryDir dir;
        testSession().openSettings(dir.path());
        QVERIFY(testSession().chinese()); // Chinese, whatever the locale said
        QVERIFY(testSession().welcomeScreen());
        QCOMPARE(testSession().gpioPort(), 8899);
        QCOMPARE(testSession().defaultUserName(), QStringLiteral("admin"));
        QCOMPARE(testSession().defaultPassword(), QStringLiteral("tesvo"));
        QCOMPARE(testSession().readDeviceList().entries.size(), 0);
        QVERIFY(!QFile::exists(iniPath(dir)));
        // The first normal exit creates it with the port only.
        QVERIFY(testSession().closeSettings());
        QVERIFY(!testSession().settingsFile());
        QCOMPARE(ReadTestFile(iniPath(dir)), QByteArray("[System]\r\nGPIOPort=8899\r\n"));
    }

    void systemKeys_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("language");
        QTest::addColumn<bool>("welcome");
        QTest::addColumn<int>("port");
        QTest::newRow("English, no welcome, hex port")
            << QByteArray("[System]\r\nLanguage=0\r\nWelcomScreen=0\r\nGPIOPort=0x1F90\r\n") << false << false << 8080;
        QTest::newRow("names ignore case")
            << QByteArray("[sYsTeM]\r\nlanguage=0\r\nWELCOMSCREEN = 0 \r\ngpioport=$10\r\n") << false << false << 16;
        QTest::newRow("bad values give defaults")
            << QByteArray("[System]\r\nLanguage=abc\r\nWelcomScreen=\r\nGPIOPort=port\r\n") << true << true << 8899;
        QTest::newRow("keys of another section do not count")
            << QByteArray("[Other]\r\nLanguage=0\r\n[System]\r\nGPIOPort=1\r\n") << true << true << 1;
        QTest::newRow("first of a duplicated key wins")
            << QByteArray("[System]\r\nGPIOPort=1\r\nGPIOPort=2\r\n") << true << true << 1;
    }

    void systemKeys()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, language);
        QFETCH(bool, welcome);
        QFETCH(int, port);
        QTemporaryDir dir;
        WriteTestFile(iniPath(dir), file);
        testSession().openSettings(dir.path());
        QCOMPARE(testSession().chinese(), language);
        QCOMPARE(testSession().welcomeScreen(), welcome);
        QCOMPARE(testSession().gpioPort(), port);
        QCOMPARE(ReadTestFile(iniPath(dir)), file); // reading never writes
    }

    void defaultCredentialsAreReadNeverWritten()
    {
        QTemporaryDir dir;
        WriteTestFile(iniPath(dir), "[System]\r\nDefaultUserName = root \r\nDefaultPassword=pw1234\r\n");
        testSession().openSettings(dir.path());
        QCOMPARE(testSession().defaultUserName(), QStringLiteral("root"));
        QCOMPARE(testSession().defaultPassword(), QStringLiteral("pw1234"));
        QVERIFY(testSession().saveLanguage());
        QVERIFY(testSession().saveWelcomeScreen());
        QVERIFY(testSession().closeSettings());
        QCOMPARE(ReadTestFile(iniPath(dir)),
                 QByteArray("[System]\r\nDefaultUserName = root \r\nDefaultPassword=pw1234\r\n"
                            "Language=1\r\nWelcomScreen=1\r\nGPIOPort=8899\r\n"));
    }

    void writeKeepsOtherLines()
    {
        QTemporaryDir dir;
        const QByteArray before =
            "; settings\r\n"
            "[system]\r\n"
            "Mystery = 42\r\n"
            "  LANGUAGE = 1   \r\n"
            "; keep me\r\n"
            "\r\n"
            "[DevList]\r\n"
            "Count=0\r\n";
        WriteTestFile(iniPath(dir), before);
        testSession().openSettings(dir.path());
        QVERIFY(testSession().chinese());
        testSession().setChinese(false);
        QVERIFY(testSession().saveLanguage());           // replaced in place
        testSession().setWelcomeScreen(false);
        QVERIFY(testSession().saveWelcomeScreen());       // appended to its section, before the blank line
        QVERIFY(testSession().settingsFile()->writeString(QStringLiteral("Extra"), QStringLiteral("Key"), QStringLiteral("v")));
        QCOMPARE(ReadTestFile(iniPath(dir)),
                 QByteArray("; settings\r\n"
                            "[system]\r\n"
                            "Mystery = 42\r\n"
                            "Language=0\r\n"
                            "; keep me\r\n"
                            "WelcomScreen=0\r\n"
                            "\r\n"
                            "[DevList]\r\n"
                            "Count=0\r\n"
                            "[Extra]\r\n"
                            "Key=v\r\n"));
        // Each call goes to the file: a change made behind our back is seen.
        WriteTestFile(iniPath(dir), "[System]\r\nGPIOPort=1234\r\n");
        QCOMPARE(testSession().settingsFile()->readInteger(QStringLiteral("System"), QStringLiteral("GPIOPort"), 0), 1234);
    }

    void valueWithLineBreakStaysOneLine()
    {
        QTemporaryDir dir;
        IniFile ini(iniPath(dir));
        QVERIFY(ini.writeString(QStringLiteral("0"), QStringLiteral("Name"),
                                QStringLiteral("a\r\n[System]\nLanguage=0")));
        QVERIFY(!ini.sectionExists(QStringLiteral("System")));
        QCOMPARE(ini.readString(QStringLiteral("0"), QStringLiteral("Name"), QString()),
                 QStringLiteral("a  [System] Language=0"));
        QCOMPARE(ini.readSection(QStringLiteral("0")), QStringList{QStringLiteral("Name")});
    }

    void devListRoundTrip()
    {
        QTemporaryDir dir;
        WriteTestFile(iniPath(dir), "[System]\r\nLanguage=0\r\n");
        testSession().openSettings(dir.path());
        const QList<DeviceListEntry> list{
            entry(false, QStringLiteral("192.168.1.20"), QStringLiteral("车间 1"), Bytes6{0xAC, 0xCF, 0x23, 0x10, 0x00, 0x01}, true),
            entry(true, QStringLiteral("io.tarvex.example"), QString(), Bytes6{}, false),
            entry(true, QStringLiteral("10.0.0.9"), QStringLiteral("Pump"), Bytes6{0xD8, 0xB0, 0x4C, 0x01, 0x02, 0x0A}, true),
        };
        QVERIFY(testSession().writeDeviceList(list));
        const QByteArray bytes = ReadTestFile(iniPath(dir));
        QCOMPARE(bytes,
                 QByteArray("[System]\r\nLanguage=0\r\n"
                            "[DevList]\r\nCount=3\r\n"
                            "[0]\r\nIsRemote=0\r\nIP=192.168.1.20\r\nName=\xE8\xBD\xA6\xE9\x97\xB4 1\r\nMAC=AC CF 23 10 00 01 \r\n"
                            "[1]\r\nIsRemote=1\r\nIP=io.tarvex.example\r\nName=\r\nMAC=00 00 00 00 00 00 \r\n"
                            "[2]\r\nIsRemote=1\r\nIP=10.0.0.9\r\nName=Pump\r\nMAC=D8 B0 4C 01 02 0A \r\n"));
        const DeviceListData back = testSession().readDeviceList();
        QVERIFY(back.skipped.isEmpty());
        QCOMPARE(back.entries.size(), 3);
        for (int i = 0; i < 3; ++i)
            compareEntry(back.entries.at(i), list.at(i));
    }

    void deviceListIsReadAgainAfterTheFirstRead()
    {
        QTemporaryDir dir;
        const QByteArray two = "[DevList]\r\nCount=2\r\n"
                               "[0]\r\nIsRemote=1\r\nIP=10.0.0.1\r\nName=a\r\nMAC=00 00 00 00 00 00 \r\n"
                               "[1]\r\nIsRemote=1\r\nIP=10.0.0.2\r\nName=b\r\nMAC=00 00 00 00 00 00 \r\n";
        WriteTestFile(iniPath(dir), two);
        testSession().openSettings(dir.path());
        QCOMPARE(testSession().readDeviceList().entries.size(), 2);
        // Only the first read may come from the opening's reading.
        WriteTestFile(iniPath(dir), "[DevList]\r\nCount=1\r\n[0]\r\nIsRemote=1\r\nIP=10.0.0.3\r\nName=c\r\n");
        const DeviceListData again = testSession().readDeviceList();
        QCOMPARE(again.entries.size(), 1);
        QCOMPARE(again.entries.at(0).ip, QStringLiteral("10.0.0.3"));
        // Nor after a write: reopened, the list written is the one read.
        WriteTestFile(iniPath(dir), two);
        testSession().openSettings(dir.path());
        QVERIFY(testSession().writeDeviceList({entry(true, QStringLiteral("10.0.0.4"), QStringLiteral("d"), Bytes6{}, false)}));
        const DeviceListData written = testSession().readDeviceList();
        QCOMPARE(written.entries.size(), 1);
        QCOMPARE(written.entries.at(0).ip, QStringLiteral("10.0.0.4"));
    }

    void shorterCountIgnoresLaterSections()
    {
        QTemporaryDir dir;
        IniFile ini(iniPath(dir));
        const QList<DeviceListEntry> three{
            entry(false, QStringLiteral("10.0.0.1"), QStringLiteral("a"), Bytes6{}, false),
            entry(false, QStringLiteral("10.0.0.2"), QStringLiteral("b"), Bytes6{}, false),
            entry(false, QStringLiteral("10.0.0.3"), QStringLiteral("c"), Bytes6{}, false),
        };
        QVERIFY(writeDevList(ini, three));
        QVERIFY(ini.writeInteger(QStringLiteral("DevList"), QStringLiteral("Count"), 2));
        const DeviceListData two = readDevList(ini);
        QCOMPARE(two.entries.size(), 2);
        QCOMPARE(two.entries.at(1).name, QStringLiteral("b"));
        QVERIFY(ini.sectionExists(QStringLiteral("2")));
        // Saving two entries leaves section "2" as it was.
        QVERIFY(writeDevList(ini, two.entries));
        QCOMPARE(ini.readString(QStringLiteral("2"), QStringLiteral("Name"), QString()), QStringLiteral("c"));
        QCOMPARE(readDevList(ini).entries.size(), 2);
    }

    void missingSectionsGiveDefaults()
    {
        QTemporaryDir dir;
        WriteTestFile(iniPath(dir), "[DevList]\r\nCount=3\r\n[1]\r\nName=only\r\nIsRemote=1\r\n");
        const DeviceListData data = readDevList(IniFile(iniPath(dir)));
        QVERIFY(data.skipped.isEmpty());
        QCOMPARE(data.entries.size(), 3);
        compareEntry(data.entries.at(0), entry(false, QStringLiteral("192.168.0.66"), QString(), Bytes6{}, false));
        compareEntry(data.entries.at(1), entry(true, QStringLiteral("192.168.0.66"), QStringLiteral("only"), Bytes6{}, false));
        compareEntry(data.entries.at(2), entry(false, QStringLiteral("192.168.0.66"), QString(), Bytes6{}, false));
    }

    // Count is capped at the limit; missing sections give entries of
    // defaults, but a Count beyond the limit invents none past the last
    // section stored.
    void countZeroOrLessOrCapped_data()
    {
        QTest::addColumn<QByteArray>("count");
        QTest::addColumn<QList<int>>("sections");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("dropped");
        const int limit = MaxDevListCount;
        QList<int> full;
        for (int i = 0; i <= limit; ++i)
            full << i;
        QTest::newRow("zero") << QByteArray("0") << QList<int>{0} << 0 << 0;
        QTest::newRow("negative") << QByteArray("-3") << QList<int>{0} << 0 << 0;
        QTest::newRow("not a number") << QByteArray("two") << QList<int>{0} << 0 << 0;
        QTest::newRow("sections missing") << QByteArray("5") << QList<int>{0, 3} << 5 << 0;
        QTest::newRow("huge over three") << QByteArray("2147483647") << QList<int>{0, 1, 2} << 3 << 0;
        QTest::newRow("huge over a gap") << QByteArray("2147483647") << QList<int>{0, 4} << 5 << 0;
        QTest::newRow("huge over none") << QByteArray("2147483647") << QList<int>{} << 0 << 0;
        QTest::newRow("at the limit") << QByteArray::number(limit) << full.first(limit) << limit << 0;
        QTest::newRow("one more") << QByteArray::number(limit + 1) << full << limit << 1;
        QTest::newRow("huge over more") << QByteArray("2000000000") << full << limit << 2000000000 - limit;
    }

    void countZeroOrLessOrCapped()
    {
        QFETCH(QByteArray, count);
        QFETCH(QList<int>, sections);
        QFETCH(int, entries);
        QFETCH(int, dropped);
        QTemporaryDir dir;
        QByteArray file = "[DevList]\r\nCount=" + count + "\r\n";
        for (int i : sections)
            file += "[" + QByteArray::number(i) + "]\r\nName=x\r\n";
        WriteTestFile(iniPath(dir), file);
        const DeviceListData data = readDevList(IniFile(iniPath(dir)));
        QCOMPARE(data.entries.size(), entries);
        // Entries beyond the limit are not dropped without a word.
        QCOMPARE(data.droppedBeyondLimit, dropped);
    }

    void macTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<Bytes6>("mac");
        QTest::newRow("short text padded") << QByteArray("AC CF 23 1") << true << Bytes6{0xAC, 0xCF, 0x23, 0x10, 0, 0};
        QTest::newRow("as written") << QByteArray("D8 B0 4C 01 02 0A ") << true << Bytes6{0xD8, 0xB0, 0x4C, 1, 2, 0x0A};
        QTest::newRow("all-zero text") << QByteArray("00 00 00 00 00 00") << false << Bytes6{};
        QTest::newRow("zeros in another form are converted") << QByteArray("000000000000") << true << Bytes6{};
        QTest::newRow("missing key") << QByteArray() << false << Bytes6{};
    }

    void macTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        QFETCH(Bytes6, mac);
        QTemporaryDir dir;
        QByteArray file = "[DevList]\r\nCount=1\r\n[0]\r\nIP=1.2.3.4\r\n";
        if (!text.isNull())
            file += "MAC=" + text + "\r\n";
        WriteTestFile(iniPath(dir), file);
        const DeviceListData data = readDevList(IniFile(iniPath(dir)));
        QVERIFY(data.skipped.isEmpty());
        QCOMPARE(data.entries.size(), 1);
        QCOMPARE(data.entries.at(0).macRead, read);
        QCOMPARE(data.entries.at(0).mac, mac);
    }

    // A bad entry costs only itself: the rest loads, and saving the list
    // again keeps every good entry.
    void badMacSkipsOnlyThatEntry()
    {
        QTemporaryDir dir;
        WriteTestFile(iniPath(dir),
                   "[DevList]\r\nCount=4\r\n"
                   "[0]\r\nIsRemote=0\r\nIP=10.0.0.1\r\nName=first\r\nMAC=01 02 03 04 05 06 \r\n"
                   "[1]\r\nIsRemote=1\r\nIP=bad.example\r\nName=second\r\nMAC=AC ZZ 23 10 00 00 \r\n"
                   "[2]\r\nIsRemote=0\r\nIP=10.0.0.3\r\nName=third\r\nMAC=01 02 03 04 05 07 \r\n"
                   "[3]\r\nIsRemote=0\r\nIP=10.0.0.4\r\nName=fourth\r\nMAC=\x01\xFF garbage\r\n");
        IniFile ini(iniPath(dir));
        const DeviceListData data = readDevList(ini);
        QCOMPARE(data.skipped.size(), 2);
        QCOMPARE(data.skipped.at(0).section, QStringLiteral("1"));
        QCOMPARE(data.skipped.at(1).section, QStringLiteral("3"));
        QVERIFY(!data.skipped.at(0).reason.isEmpty());
        QCOMPARE(data.entries.size(), 2);
        compareEntry(data.entries.at(0), entry(false, QStringLiteral("10.0.0.1"), QStringLiteral("first"), Bytes6{1, 2, 3, 4, 5, 6}, true));
        compareEntry(data.entries.at(1), entry(false, QStringLiteral("10.0.0.3"), QStringLiteral("third"), Bytes6{1, 2, 3, 4, 5, 7}, true));

        QVERIFY(writeDevList(ini, data.entries));
        const DeviceListData again = readDevList(ini);
        QVERIFY(again.skipped.isEmpty());
        QCOMPARE(again.entries.size(), 2);
        compareEntry(again.entries.at(1), data.entries.at(1));
    }

    // The message names the file and each entry left out.
    void loadTextNamesFileAndSections()
    {
        DeviceListData data;
        data.skipped << DeviceListProblem{QStringLiteral("1"), QStringLiteral("bad MAC")}
                     << DeviceListProblem{QStringLiteral("7"), QStringLiteral("worse MAC")};
        const QString text = devListLoadText(data, QStringLiteral("/cfg/program.ini"));
        QCOMPARE(text, QStringLiteral("/cfg/program.ini: the device entry [1] was skipped: bad MAC\n"
                                      "/cfg/program.ini: the device entry [7] was skipped: worse MAC"));
        data.skipped.clear();
        QVERIFY(devListLoadText(data, QStringLiteral("/cfg/program.ini")).isEmpty());
        data.droppedBeyondLimit = 5;
        QCOMPARE(devListLoadText(data, QStringLiteral("%2.ini")),
                 QStringLiteral("%2.ini lists 1005 devices; only the first 1000 are loaded."));
    }

    void writeFailureIsReported()
    {
        QTemporaryDir dir;
        const QString notADir = dir.filePath(QStringLiteral("plain"));
        WriteTestFile(notADir, "x");
        IniFile ini(QDir(notADir).filePath(QStringLiteral("program.ini")));
        QVERIFY(!ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));
        QVERIFY(!writeDevList(ini, {DeviceListEntry()}));

        testSession().openSettings(notADir);
        QVERIFY(testSession().chinese());
        QCOMPARE(testSession().gpioPort(), 8899);
        QVERIFY(!testSession().saveLanguage());
        QVERIFY(!testSession().saveWelcomeScreen());
        QVERIFY(!testSession().closeSettings());
        QVERIFY(!testSession().settingsFile()); // released all the same
        QCOMPARE(ReadTestFile(notADir), QByteArray("x"));
    }

    void nothingOpen()
    {
        QVERIFY(!testSession().settingsFile());
        QVERIFY(!testSession().saveLanguage());
        QVERIFY(!testSession().saveWelcomeScreen());
        QVERIFY(!testSession().closeSettings());
        QVERIFY(!testSession().writeDeviceList(QList<DeviceListEntry>{}));
        QCOMPARE(testSession().readDeviceList().entries.size(), 0);
    }

    // A file goes back in the encoding it came in, and lines that were not
    // changed go back byte for byte, line ends and all.
    void fileKeepsItsEncodingAndUnchangedLines_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QStringEncoder gb("GB18030");
        QTest::newRow("GB18030")
            << QByteArray(gb.encode(QStringLiteral("; 设备列表\r\n[0]\r\nName=车间\r\n")))
            << QByteArray(gb.encode(QStringLiteral("; 设备列表\r\n[0]\r\nName=车间\r\nIP=1.2.3.4\r\n")));
        // Not UTF-8: read as GB18030, so the Latin-1 bytes must survive that way.
        QTest::newRow("Latin-1 name")
            << QByteArray("[0]\r\nName=M\xFCller Stra\xDF\x65\r\n; caf\xE9\r\n")
            << QByteArray("[0]\r\nName=M\xFCller Stra\xDF\x65\r\n; caf\xE9\r\nIP=1.2.3.4\r\n");
        QTest::newRow("byte that is no character")
            << QByteArray("[0]\r\nName=x\xFF\r\n")
            << QByteArray("[0]\r\nName=x\xFF\r\nIP=1.2.3.4\r\n");
        QTest::newRow("UTF-8 with byte-order mark")
            << QByteArray("\xEF\xBB\xBF[0]\r\nName=\xC3\xBC\r\n")
            << QByteArray("\xEF\xBB\xBF[0]\r\nName=\xC3\xBC\r\nIP=1.2.3.4\r\n");
        QTest::newRow("LF line ends, blanks kept")
            << QByteArray("[0]\n  Name = a \n\n[1]\nIP=x")
            << QByteArray("[0]\n  Name = a \nIP=1.2.3.4\n\n[1]\nIP=x");
        QTest::newRow("lone CR first, blank LF line after the insert")
            << QByteArray("[0]\rCo=1\r\n\n[1]\r\n")
            << QByteArray("[0]\rCo=1\r\nIP=1.2.3.4\r\n\n[1]\r\n");
        QTest::newRow("last line without line end")
            << QByteArray("[0]\r\nName=a")
            << QByteArray("[0]\r\nName=a\r\nIP=1.2.3.4\r\n");
        QTest::newRow("changed line in GB18030")
            << QByteArray(gb.encode(QStringLiteral("[0]\r\nIP=车间\r\n")))
            << QByteArray(gb.encode(QStringLiteral("[0]\r\nIP=1.2.3.4\r\n")));
    }

    void fileKeepsItsEncodingAndUnchangedLines()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        WriteTestFile(iniPath(dir), before);
        IniFile ini(iniPath(dir));
        QVERIFY(ini.writeString(QStringLiteral("0"), QStringLiteral("IP"), QStringLiteral("1.2.3.4")));
        QCOMPARE(ReadTestFile(iniPath(dir)), after);
    }

    // Each line is read as UTF-8 when it is, so a stray byte elsewhere does
    // not turn UTF-8 names into other characters, before or after a save.
    void encodingDecidedLineByLine()
    {
        QTemporaryDir dir;
        WriteTestFile(iniPath(dir), "[DevList]\r\nCount=\x81\r\n[Site]\r\nName=\xE8\xBD\xA6\xE9\x97\xB4\r\n");
        IniFile ini(iniPath(dir));
        QCOMPARE(ini.readString(QStringLiteral("Site"), QStringLiteral("Name"), QString()), QStringLiteral("车间"));
        QVERIFY(writeDevList(ini, {}));
        QCOMPARE(ini.readString(QStringLiteral("Site"), QStringLiteral("Name"), QString()), QStringLiteral("车间"));
        QCOMPARE(ini.readInteger(QStringLiteral("DevList"), QStringLiteral("Count"), -1), 0);
    }

    // A name whose GB18030 bytes would read as UTF-8 goes in UTF-8, so it
    // reads back as written.
    void ambiguousNameReadsBackAsWritten()
    {
        QTemporaryDir dir;
        WriteTestFile(iniPath(dir), "[0]\r\nName=\xB3\xB5\r\n"); // GB18030
        IniFile ini(iniPath(dir));
        QCOMPARE(ini.readString(QStringLiteral("0"), QStringLiteral("Name"), QString()), QStringLiteral("车"));
        for (const QString &name : {QStringLiteral("摹"), QStringLiteral("间"), QStringLiteral("Hall")}) {
            QVERIFY(ini.writeString(QStringLiteral("0"), QStringLiteral("IP"), name));
            QCOMPARE(ini.readString(QStringLiteral("0"), QStringLiteral("IP"), QString()), name);
        }
        QVERIFY(ReadTestFile(iniPath(dir)).startsWith("[0]\r\nName=\xB3\xB5\r\n"));
    }

    // A value ends at a zero byte when read, as when written, so a save
    // does not change what the list holds.
    void valueEndsAtZeroByte()
    {
        QTemporaryDir dir;
        WriteTestFile(iniPath(dir), QByteArray("[DevList]\r\nCount=1\r\n[0]\r\nIP=\0 10.0.0.5\r\nName=a\0b\r\n", 50));
        IniFile ini(iniPath(dir));
        const DeviceListData data = readDevList(ini);
        QCOMPARE(data.entries.at(0).name, QStringLiteral("a"));
        QCOMPARE(data.entries.at(0).ip, QString());
        QVERIFY(writeDevList(ini, data.entries));
        const DeviceListData again = readDevList(ini);
        QCOMPARE(again.entries.at(0).name, QStringLiteral("a"));
        QCOMPARE(again.entries.at(0).ip, QString());
    }

    // The device list saved over a Latin-1 file leaves its lines as they were.
    void devListOverForeignBytesKeepsThem()
    {
        QTemporaryDir dir;
        const QByteArray file = "[System]\r\nLanguage=0\r\n; Stra\xDF\x65\r\n"
                                "[DevList]\r\nCount=1\r\n"
                                "[0]\r\nIsRemote=1\r\nIP=10.0.0.9\r\nName=M\xFCller Stra\xDF\x65\r\nMAC=00 00 00 00 00 00 \r\n";
        WriteTestFile(iniPath(dir), file);
        IniFile ini(iniPath(dir));
        const DeviceListData data = readDevList(ini);
        QCOMPARE(data.entries.size(), 1);
        QVERIFY(writeDevList(ini, data.entries));
        QCOMPARE(ReadTestFile(iniPath(dir)), file);
        // A name given anew goes in the file's own encoding.
        QList<DeviceListEntry> renamed = data.entries;
        renamed[0].name = QStringLiteral("车间");
        QVERIFY(writeDevList(ini, renamed));
        QVERIFY(ReadTestFile(iniPath(dir)).contains(QByteArray(QStringEncoder("GB18030").encode(QStringLiteral("Name=车间\r\n")))));
        QCOMPARE(readDevList(ini).entries.at(0).name, QStringLiteral("车间"));
    }

    // Writing what the file already says leaves it alone: no rewrite, so an
    // unchanged list also "saves" where the folder cannot be written.
    void unchangedWriteLeavesFileAlone()
    {
        QTemporaryDir dir;
        WriteTestFile(iniPath(dir), "[DevList]\r\nCount=0\r\n");
        const auto inode = [&] {
            struct stat st{};
            return ::stat(QFile::encodeName(iniPath(dir)).constData(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        const ino_t first = inode();
        QVERIFY(first != 0);
        IniFile ini(iniPath(dir));
        QVERIFY(writeDevList(ini, {}));
        QCOMPARE(inode(), first);
        QVERIFY(writeDevList(ini, {DeviceListEntry()}));
        QVERIFY(inode() != first); // a real change is written through a new file
    }

    // Section names match whatever their letter case; the first section of a
    // name wins, also after many sections were added.
    void sectionLookupAfterManyAppends()
    {
        IniText text = IniText::fromBytes("[Sys]\r\nA=1\r\n[SYS]\r\nA=2\r\n");
        for (int i = 0; i < 3000; ++i)
            text.writeString(QString::number(i), QStringLiteral("K"), QString::number(i));
        text.writeString(QStringLiteral("sys"), QStringLiteral("B"), QStringLiteral("3"));
        QCOMPARE(text.readString(QStringLiteral("sYs"), QStringLiteral("a"), QString()), QStringLiteral("1"));
        QCOMPARE(text.readString(QStringLiteral("2999"), QStringLiteral("K"), QString()), QStringLiteral("2999"));
        const IniText back = IniText::fromBytes(text.toBytes());
        QCOMPARE(back.readSection(QStringLiteral("SYS")), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(back.readString(QStringLiteral("1500"), QStringLiteral("K"), QString()), QStringLiteral("1500"));
    }

    // A key whose name reads as a header becomes one, as when the file is read again.
    void headerLikeKeyStartsSection()
    {
        IniText text = IniText::fromBytes("[A]\r\nX=1\r\n");
        text.writeString(QStringLiteral("A"), QStringLiteral("[B"), QStringLiteral("v"));
        text.writeString(QStringLiteral("B=v"), QStringLiteral("Y"), QStringLiteral("2"));
        const IniText back = IniText::fromBytes(text.toBytes());
        QCOMPARE(text.toBytes(), back.toBytes());
        QCOMPARE(text.readString(QStringLiteral("B=v"), QStringLiteral("Y"), QString()), QStringLiteral("2"));
        QCOMPARE(back.readString(QStringLiteral("B=v"), QStringLiteral("Y"), QString()), QStringLiteral("2"));
    }

private:
    QTemporaryDir langDir;
};

QTEST_GUILESS_MAIN(TestIni)
#include "tst_ini.moc"
