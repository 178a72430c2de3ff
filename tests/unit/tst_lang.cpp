/*
 * Checks the program's texts in Chinese and English: the built-in table, the text file in the
 * settings folder, and the lookups that draw on both. Creating a ProgramSession on a folder reads
 * its text file, or writes one from the table if there is none. A lookup then tries the file's
 * rows, next the table's, and at last hands back the string it was given. langText works on the
 * session held in testSessionSlot, so a test has to prepare the file first, create the session
 * second and look up last. Tests of LanguageList alone need no session.
 */
#include <QtTest>

#include "TestFiles.h"

#include <QStringEncoder>

#include "lang/LanguageList.h"
#include "TestSettings.h"

#include "lang/DefaultTexts.h"

namespace {

// Rows of the built-in text table.
constexpr int RowCount = 204;

// Builds the path from the program's own file name constant, so a file written here is the one the
// session opens.
QString langPath(const QTemporaryDir &dir)
{
    return dir.filePath(QString::fromLatin1(LangFileName));
}

} // namespace

class TestLang : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row, so a session never
    // reaches the next one.
    void cleanup() { testSessionSlot().reset(); }

    // Pins rows by position. The order matters: the first of two rows with the same key answers
    // lookups, and the written file follows the table line by line.
    void tableOrderAndSize()
    {
        LanguageList list;
        addDefaultTexts(list);
        // The three lists are parallel: index i is one row's key, Chinese text and English text.
        // The sizes are compared first because QList::at() must not be given an index past the
        // end, and a failed QCOMPARE leaves the function.
        QCOMPARE(list.defaultName().size(), RowCount);
        QCOMPARE(list.defaultCn().size(), RowCount);
        QCOMPARE(list.defaultEn().size(), RowCount);
        QCOMPARE(list.defaultName().at(0), QStringLiteral("lang_Wel_Title"));
        // Rows 34 and 42 share this key with different texts. A lookup by key reaches row 34 only,
        // so the text of row 42 is checked by position here.
        QCOMPARE(list.defaultName().at(34), QStringLiteral("lang_Lbl_DevName"));
        QCOMPARE(list.defaultName().at(42), QStringLiteral("lang_Lbl_DevName"));
        QCOMPARE(list.defaultCn().at(42), QStringLiteral("Tarvex"));
        QCOMPARE(list.defaultName().at(44), QStringLiteral("lang_Lbl_DevID"));
        // The leading blank belongs to the text. This is the later of the two rows with this key;
        // a lookup gives the earlier one's "Device ID:".
        QCOMPARE(list.defaultEn().at(44), QStringLiteral(" Dev ID:"));
        QCOMPARE(list.defaultName().at(124), QStringLiteral("lang_Hint_Remote"));
        QCOMPARE(list.defaultName().at(135), QStringLiteral("lang_Hint_NoTargetDev"));
        QCOMPARE(list.defaultName().at(136), QStringLiteral("lang_Hint_OtherErr"));
        QCOMPARE(list.defaultName().at(137), QStringLiteral("lang_Hint_IniWriteErr"));
        QCOMPARE(list.defaultName().at(138), QStringLiteral("lang_Hint_HttpPortErr"));
        QCOMPARE(list.defaultName().at(139), QStringLiteral("lang_Hint_AddressErr"));
        QCOMPARE(list.defaultName().at(140), QStringLiteral("lang_Hint_UpWebNoHost"));
        QCOMPARE(list.defaultName().at(141), QStringLiteral("lang_Hint_IOTCountsRefused"));
        QCOMPARE(list.defaultName().at(149), QStringLiteral("lang_Hint_UpgradeNoReply"));
        QCOMPARE(list.defaultName().at(150), QStringLiteral("lang_Hint_Interface"));
        QCOMPARE(list.defaultEn().at(150), QStringLiteral("Network interface: %1"));
        QCOMPARE(list.defaultName().at(151), QStringLiteral("lang_Hint_NoNetwork"));
        QCOMPARE(list.defaultName().at(152), QStringLiteral("lang_Hint_NotConnected"));
        QCOMPARE(list.defaultCn().at(152), QStringLiteral("未连接设备，请先点击设备！"));
        QCOMPARE(list.defaultEn().at(152), QStringLiteral("No device is connected: click a device first!"));
        QCOMPARE(list.defaultCn().at(151), QStringLiteral("没有可用的网络，请检查网线和网络设置！"));
        QCOMPARE(list.defaultEn().at(151),
                 QStringLiteral("No network is up: check the cable and the network settings!"));
        QCOMPARE(list.defaultName().at(153), QStringLiteral("lang_Hint_SettingsFolder"));
        // %1 is a QString::arg() place marker, so it has to survive in both languages.
        QCOMPARE(list.defaultCn().at(153), QStringLiteral("设置文件夹：%1"));
        QCOMPARE(list.defaultEn().at(153), QStringLiteral("Settings folder: %1"));
        QCOMPARE(list.defaultName().at(154), QStringLiteral("lang_Hint_DevFilter"));
        QCOMPARE(list.defaultName().at(155), QStringLiteral("lang_Menu_DevConnect"));
        QCOMPARE(list.defaultEn().at(155), QStringLiteral("&Connect"));
        QCOMPARE(list.defaultName().at(156), QStringLiteral("lang_Acc_SetBasic"));
        // The device list file: menu entries, dialogs and results.
        QCOMPARE(list.defaultName().at(157), QStringLiteral("lang_Menu_ExportDevList"));
        // The & marks the shortcut letter. The Chinese text has no Latin letter of its own to
        // mark, so it carries E in brackets.
        QCOMPARE(list.defaultCn().at(157), QStringLiteral("导出设备列表(&E)..."));
        QCOMPARE(list.defaultEn().at(157), QStringLiteral("&Export device list..."));
        QCOMPARE(list.defaultName().at(158), QStringLiteral("lang_Menu_ImportDevList"));
        QCOMPARE(list.defaultEn().at(158), QStringLiteral("&Import device list..."));
        QCOMPARE(list.defaultName().at(163), QStringLiteral("lang_Hint_DevListImportFull"));
        QCOMPARE(list.defaultName().at(164), QStringLiteral("lang_Hint_DevListImportFailed"));
        QCOMPARE(list.defaultCn().at(164), QStringLiteral("%1 未导入，设备列表保持不变：%2"));
        QCOMPARE(list.defaultEn().at(164), QStringLiteral("%1 was not imported; the device list is unchanged: %2"));
        // The inputs panel's watch.
        QCOMPARE(list.defaultName().at(165), QStringLiteral("lang_Chk_WatchInputs"));
        QCOMPARE(list.defaultCn().at(165), QStringLiteral("监视输入"));
        QCOMPARE(list.defaultEn().at(165), QStringLiteral("Watch inputs"));
        QCOMPARE(list.defaultName().at(166), QStringLiteral("lang_Acc_WatchInputs"));
        QCOMPARE(list.defaultEn().at(166), QStringLiteral("reads the inputs every %1 ms"));
        // The traffic window's filter and Save.
        QCOMPARE(list.defaultName().at(167), QStringLiteral("lang_Lbl_TrafficPeer"));
        QCOMPARE(list.defaultEn().at(167), QStringLiteral("Device:"));
        QCOMPARE(list.defaultName().at(173), QStringLiteral("lang_Acc_TrafficLog"));
        QCOMPARE(list.defaultCn().at(173), QStringLiteral("通信记录"));
        QCOMPARE(list.defaultEn().at(173), QStringLiteral("Traffic log"));
        // A tile's address marks and the search's count.
        QCOMPARE(list.defaultName().at(174), QStringLiteral("lang_Hint_AddrConflict"));
        QCOMPARE(list.defaultEn().at(175), QStringLiteral("not reachable from this PC without a route"));
        QCOMPARE(list.defaultName().at(176), QStringLiteral("lang_Hint_AddrConflicts"));
        QCOMPARE(list.defaultCn().at(176), QStringLiteral("搜索发现 %1 处地址冲突！"));
        // Settings applied to several devices.
        QCOMPARE(list.defaultName().at(177), QStringLiteral("lang_Menu_BatchSettings"));
        QCOMPARE(list.defaultEn().at(177), QStringLiteral("&Apply settings..."));
        QCOMPARE(list.defaultName().at(179), QStringLiteral("lang_Hint_BatchUnchanged"));
        QCOMPARE(list.defaultCn().at(179), QStringLiteral("留空＝不变"));
        // The last row, index 203. A row added at the end has to raise RowCount and move this
        // check along.
        QCOMPARE(list.defaultName().at(RowCount - 1), QStringLiteral("lang_Acc_BatchResults"));
        QCOMPARE(list.defaultEn().at(RowCount - 1), QStringLiteral("result per device"));
        // Only the two known keys are duplicated.
        QCOMPARE(QSet<QString>(list.defaultName().begin(), list.defaultName().end()).size(), RowCount - 2);
        // The two texts of each row are either both set or both empty.
        for (int i = 0; i < RowCount; ++i)
            QCOMPARE(list.defaultCn().at(i).isEmpty(), list.defaultEn().at(i).isEmpty());
    }

    // Starts from an empty folder, so the session's constructor has to create the file. The test
    // first checks the raw bytes, then the lines, then what the same session reads back.
    void missingFileIsWrittenFromTable()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        testSessionSlot() = std::make_unique<ProgramSession>(dir.path(), QStringLiteral("en_US"));
        const QByteArray bytes = ReadTestFile(langPath(dir));
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        // Together these three checks prove that CR LF is the only line end holding a line feed:
        // the file ends with one, no CR is doubled by converting twice, and there are as many line
        // feeds as CR LF pairs.
        QVERIFY(bytes.endsWith("\r\n"));
        QVERIFY(!bytes.contains("\r\r"));
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));

        // Stateless makes a character cut off at the end of the data an error; otherwise the
        // decoder would keep the piece and wait for more input.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        // decode() returns an object that converts only when it is turned into a QString. Naming
        // the type here makes the conversion run before hasError() is asked.
        const QString text = utf8.decode(bytes);
        QVERIFY(!utf8.hasError());
        QStringList lines = text.split(QStringLiteral("\r\n"));
        // The closing CR LF leaves one empty piece after the split. It is taken off so that the
        // count is the header plus the rows, 1 + 204 = 205.
        QCOMPARE(lines.takeLast(), QString());
        QCOMPARE(lines.size(), 1 + RowCount);
        QCOMPARE(lines.at(0), QString::fromUtf8(LangFileHeader));
        QCOMPARE(lines.at(1), QStringLiteral("lang_Wel_Title|欢迎使用Tarvex|Welcom to use Tarvex"));
        QCOMPARE(lines.at(35), QStringLiteral("lang_Lbl_DevName|未知设备|Unknown device"));
        QCOMPARE(lines.at(43), QStringLiteral("lang_Lbl_DevName|Tarvex|Tarvex"));
        QCOMPARE(lines.at(45), QStringLiteral("lang_Lbl_DevID|设备ID：| Dev ID:"));
        // Blanks at the end of a text are written as they are, since some labels rely on them for
        // spacing.
        QCOMPARE(lines.at(55), QStringLiteral("lang_Lbl_DevOutIOCount|输出资源  |Output IO Count  "));
        // A row with empty texts still gets both bars, so its key stays recognisable when the file
        // is read.
        QCOMPARE(lines.at(125), QStringLiteral("lang_Hint_Remote||"));
        QCOMPARE(lines.at(136), QStringLiteral("lang_Hint_NoTargetDev| 未选择目标！| No target device！"));
        QCOMPARE(lines.at(137), QStringLiteral("lang_Hint_OtherErr| 其他错误！| Other Error!"));
        // Two-line texts keep their break as "///".
        QVERIFY(lines.at(4).startsWith(QStringLiteral("lang_Wel_Litle1Info|")));
        // Row 3 has two marks over its two texts, and just two bars, so a break inside a text
        // never splits the row over several lines.
        QCOMPARE(lines.at(4).count(QStringLiteral("///")), 2);
        QCOMPARE(lines.at(4).count(QLatin1Char('|')), 2);

        // Read back: the file rows are in use and agree with the table.
        QCOMPARE(testSession().texts().fileRowCount(), RowCount);
        testSession().setChinese(true);
        // The table holds the break as CR LF, while reading "///" gives a bare line feed. Without
        // the replace the two would differ although the text is the same.
        QCOMPARE(langText(QStringLiteral("lang_Wel_Litle1Info")),
                 QString(testSession().texts().defaultCn().at(3)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }

    // A file of zero bytes counts as present. It adds no rows, so the table answers, and it is
    // still empty afterwards.
    void existingEmptyFileIsNotRewritten()
    {
        QTemporaryDir dir;
        WriteTestFile(langPath(dir), QByteArray());
        testSessionSlot() = std::make_unique<ProgramSession>(dir.path(), QStringLiteral("en_US"));
        QCOMPARE(QFileInfo(langPath(dir)).size(), 0);
        QCOMPARE(testSession().texts().fileRowCount(), 0);
        QCOMPARE(langText(QStringLiteral("lang_Btn_SearchDev")), QStringLiteral("Search Device"));
    }

    void unwritableFileLeavesBuiltInRows()
    {
        QTemporaryDir dir;
        // A plain file stands where the settings folder should be. Nothing can be created below
        // it, whatever rights the user running the test has.
        const QString notADir = dir.filePath(QStringLiteral("plain"));
        WriteTestFile(notADir, "x");
        testSessionSlot() = std::make_unique<ProgramSession>(notADir, QStringLiteral("zh_CN"));
        QVERIFY(!QFile::exists(QDir(notADir).filePath(QStringLiteral("lang.txt"))));
        // The session still works without its file: the language follows the locale and the texts
        // come from the table.
        QVERIFY(testSession().chinese());
        QCOMPARE(testSession().texts().fileRowCount(), 0);
        QCOMPARE(langText(QStringLiteral("lang_Btn_SearchDev")), QStringLiteral("搜索设备"));
    }

    void readRules_data()
    {
        // The file contents are spelled out as QByteArray because Qt Test stores a bare literal as
        // a QString, which this column would refuse. The other text columns are QString, so bare
        // literals fit them.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("expected");

        // The Chinese text is the second field and the English text the last. With four fields
        // "k|a|b|c" gives a and c, and b is not used for either.
        QTest::newRow("four fields: CN") << QByteArray("k|a|b|c\r\n") << "k" << true << "a";
        QTest::newRow("four fields: EN is the last") << QByteArray("k|a|b|c\r\n") << "k" << false << "c";
        // With two fields the last one is the English text, and nothing is left for the Chinese
        // one.
        QTest::newRow("two fields: CN empty") << QByteArray("k|x\r\n") << "k" << true << "";
        QTest::newRow("two fields: EN") << QByteArray("k|x\r\n") << "k" << false << "x";
        QTest::newRow("/// is a line feed") << QByteArray("k|a///b|c///d\r\n") << "k" << true << "a\nb";
        QTest::newRow("/// in EN") << QByteArray("k|a///b|c///d\r\n") << "k" << false << "c\nd";
        // The mark is turned into a line feed in the texts only, so a key holding "///" is looked
        // up as written.
        QTest::newRow("key keeps ///") << QByteArray("k///x|a|b\r\n") << "k///x" << false << "b";
        QTest::newRow("case ignored") << QByteArray("MyKey|a|b\r\n") << "MYKEY" << true << "a";
        QTest::newRow("first of two wins") << QByteArray("k|a1|b1\r\nk|a2|b2\r\n") << "k" << false << "b1";
        // langText also matches a row by its texts. No field of the first row is "a2", so the
        // second row is found although its key is hidden by the first.
        QTest::newRow("second reached by text") << QByteArray("k|a1|b1\r\nk|a2|b2\r\n") << "a2" << false << "b2";
        // The row is not there to be found, so the lookup string itself comes back.
        QTest::newRow("comment skipped") << QByteArray(";k|a|b\r\n") << ";k" << true << ";k";
        // Only a semicolon in the very first column makes a comment. Lines are not trimmed, so a
        // blank before it turns the line into a row whose key is " ;k".
        QTest::newRow("blank before ; is a row") << QByteArray(" ;k|a|b\r\n") << " ;k" << true << "a";
        QTest::newRow("comma starts a row") << QByteArray(",k|a|b\r\n") << ",k" << false << "b";
        QTest::newRow("nothing trimmed") << QByteArray(" k | a | b \r\n") << " k " << false << " b ";
        // One file mixes CR, LF and an unfinished last line. k2 lies between a lone CR and a lone
        // LF, so it is found only if both end a line.
        QTest::newRow("CR alone ends a line") << QByteArray("k1|a|b\rk2|c|d\nk3|e|f") << "k2" << true << "c";
        QTest::newRow("last line without end") << QByteArray("k1|a|b\rk2|c|d\nk3|e|f") << "k3" << false << "f";
        // The file's row wins even with an empty text; the table's text for the same key is not
        // used to fill the gap.
        QTest::newRow("empty file text overrides table")
            << QByteArray("lang_Btn_AddDev||Add\r\n") << "lang_Btn_AddDev" << true << "";
        QTest::newRow("table serves missing key") << QByteArray("k|a|b\r\n") << "lang_Btn_AddDev" << true << "添加设备";
        // Text matching works on table rows too: the Chinese text finds the row and the current
        // language picks its English side.
        QTest::newRow("Chinese text of table row in English")
            << QByteArray("k|a|b\r\n") << "搜索设备" << false << "Search Device";
        QTest::newRow("unknown key comes back") << QByteArray("k|a|b\r\n") << "lang_No_Such" << true << "lang_No_Such";
        QTest::newRow("empty string: table row with empty texts") << QByteArray("k|a|b\r\n") << "" << true << "";
        QTest::newRow("BOM dropped, header is a comment")
            << QByteArray("\xEF\xBB\xBF;k|a|b\r\n") << ";k" << true << ";k";
    }

    void readRules()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, lookup);
        QFETCH(bool, chinese);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The file has to be in place before the session is created, since the constructor would
        // otherwise write its own from the table.
        WriteTestFile(langPath(dir), file);
        testSessionSlot() = std::make_unique<ProgramSession>(dir.path(), QStringLiteral("C"));
        testSession().setChinese(chinese);
        QCOMPARE(langText(lookup), expected);
        QCOMPARE(ReadTestFile(langPath(dir)), file); // an existing file is never rewritten
    }

    void lineWithoutBarGivesEmptyEntry()
    {
        QTemporaryDir dir;
        // Three lines, but two rows: k and one entry with nothing in it.
        WriteTestFile(langPath(dir), "no bar here\r\n\r\nk|a|b\r\n");
        testSessionSlot() = std::make_unique<ProgramSession>(dir.path(), QStringLiteral("C"));
        QCOMPARE(testSession().texts().fileRowCount(), 2);
        // The empty entry answers the empty string before any table row does.
        testSession().setChinese(false);
        QCOMPARE(langText(QString()), QString());
        // The line's words come back unchanged, just like any unknown key.
        QCOMPARE(langText(QStringLiteral("no bar here")), QStringLiteral("no bar here"));
    }

    void gb18030File()
    {
        QStringEncoder gb("GB18030");
        // Whether Qt knows this encoding by name depends on how it was built, so the test stops
        // here with a clear message.
        QVERIFY2(gb.isValid(), "GB18030 codec not available");
        // Covers a comment, a row with four fields and a row with three, so the field rules are
        // checked on decoded text as well.
        const QString content = QStringLiteral(";注释\r\nlang_Btn_SearchDev|查找设备|Find|x\r\nk2|中文|英文\r\n");
        const QByteArray bytes = gb.encode(content);
        QVERIFY(!gb.hasError());
        QTemporaryDir dir;
        WriteTestFile(langPath(dir), bytes);
        testSessionSlot() = std::make_unique<ProgramSession>(dir.path(), QStringLiteral("C"));
        QCOMPARE(testSession().texts().fileRowCount(), 2);
        testSession().setChinese(true);
        // The table has "搜索设备" for this key, so this answer can only come from the file.
        QCOMPARE(langText(QStringLiteral("lang_Btn_SearchDev")), QStringLiteral("查找设备"));
        // Found by its English text and answered in Chinese, which needs both fields decoded
        // correctly.
        QCOMPARE(langText(QStringLiteral("英文")), QStringLiteral("中文"));
        testSession().setChinese(false);
        QCOMPARE(langText(QStringLiteral("lang_Btn_SearchDev")), QStringLiteral("x"));
    }

    void decodeTextFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("utf-8") << QByteArray("\xE4\xB8\xAD|a") << QStringLiteral("中|a");
        // The literal is split because "a" is a hex digit: written in one piece, it would be taken
        // as part of the \xBF escape.
        QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBF" "a") << QStringLiteral("a");
        // D6 may start a two-byte character in UTF-8, but D0 cannot continue it, so the bytes are
        // not UTF-8 and are read as GB18030.
        QTest::newRow("gb18030") << QByteArray("\xD6\xD0\xCE\xC4") << QStringLiteral("中文");
        QTest::newRow("gb18030 cut utf-8 lead at end") << QByteArray("ab\xD6\xD0") << QStringLiteral("ab中");
        // A stray byte changes only its own line.
        QTest::newRow("one line each") << QByteArray("\xE4\xB8\xAD\r\n\xD6\xD0\n|\xE4\xB8\xAD")
                                       << QStringLiteral("中\r\n中\n|中");
    }

    void decodeTextFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        // The :: is needed because this slot has the same name as the free function and would hide
        // it.
        QCOMPARE(::decodeTextFile(bytes), expected);
    }

    void builtInTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("cn");
        QTest::addColumn<QString>("en");
        // Row 34 answers, not row 42, whose text is "Tarvex".
        QTest::newRow("DevName resolves to first row")
            << "lang_Lbl_DevName" << QStringLiteral("未知设备") << "Unknown device";
        QTest::newRow("DevID resolves to first row") << "lang_Lbl_DevID" << QStringLiteral("设备ID：") << "Device ID:";
        QTest::newRow("Remote is empty") << "lang_Hint_Remote" << "" << "";
        QTest::newRow("empty string") << "" << "" << "";
        // The entry names the language it switches to, so the Chinese text is in English and the
        // other way round.
        QTest::newRow("menu offers the other language")
            << "lang_Menu_lang" << "English(&L)" << QStringLiteral("中文(&L)");
        QTest::newRow("blank only in Chinese")
            << "lang_Hint_UpgradeComplete" << QStringLiteral(" 升级完成。") << "Upgrade is complete.";
        QTest::newRow("trailing blanks") << "lang_Lbl_DevPWMIOCount" << QStringLiteral("PWM资源  ") << "PWM Count  ";
        QTest::newRow("trailing blank EN")
            << "lang_Hint_CanUpgrade" << QStringLiteral("处理完毕，可以开始升级...文件大小：")
            << "Finished processing, can begin to upgrade... The file size: ";
        QTest::newRow("full-width mark")
            << "lang_Hint_SelectPath" << QStringLiteral("请先网页文件夹选择路径！")
            << QStringLiteral("Please select a webpage folder path！");
        QTest::newRow("about name") << "lang_About_SoftName" << QStringLiteral("名称：物联网核心控制器") << "Name:  Tarvex";
        QTest::newRow("other error") << "lang_Hint_OtherErr" << QStringLiteral(" 其他错误！") << " Other Error!";
        // The address has two slashes in a row, not three, so reading the file does not mistake
        // them for a line break.
        QTest::newRow("link is an address")
            << "lang_Wel_Litle1Link" << "https://www.tarvex.example/products/" << "https://www.tarvex.example/products/";
    }

    void builtInTexts()
    {
        QFETCH(QString, key);
        QFETCH(QString, cn);
        QFETCH(QString, en);
        QTemporaryDir dir;
        // With no file in the folder, each text goes from the table to the file and back before it
        // is compared, so blanks or marks lost on the way would show up here.
        testSessionSlot() = std::make_unique<ProgramSession>(dir.path(), QStringLiteral("en_US")); // file written and read back
        testSession().setChinese(true);
        QCOMPARE(langText(key), cn);
        testSession().setChinese(false);
        QCOMPARE(langText(key), en);
        if (!key.isEmpty()) {
            QCOMPARE(testSession().texts().chineseText(key), cn);
            QCOMPARE(testSession().texts().englishText(key), en);
        }
    }

    // textOfKey, chineseText and englishText look at keys only, whereas langText also matches
    // texts. For an unknown key the first returns its argument and the other two an empty string.
    void keyOnlyLookups()
    {
        LanguageList list;
        addDefaultTexts(list); // no file: built-in rows only
        list.setChinese(false);
        // The key is written in lower case on purpose: key lookups ignore case.
        QCOMPARE(list.textOfKey(QStringLiteral("lang_log_title")), QStringLiteral("User login"));
        list.setChinese(true);
        QCOMPARE(list.textOfKey(QStringLiteral("lang_Log_Title")), QStringLiteral("用户登陆"));
        // Texts are not keys for these three.
        QCOMPARE(list.textOfKey(QStringLiteral("User login")), QStringLiteral("User login"));
        QCOMPARE(list.chineseText(QStringLiteral("User login")), QString());
        QCOMPARE(list.textOfKey(QStringLiteral("lang_No_Such")), QStringLiteral("lang_No_Such"));
        QCOMPARE(list.chineseText(QStringLiteral("lang_No_Such")), QString());
        QCOMPARE(list.englishText(QStringLiteral("lang_No_Such")), QString());
        // Fixed language whatever the current language is.
        QCOMPARE(list.englishText(QStringLiteral("lang_Log_Title")), QStringLiteral("User login"));
        list.setChinese(false);
        QCOMPARE(list.chineseText(QStringLiteral("lang_Log_Title")), QStringLiteral("用户登陆"));
    }

    void fileRowsComeFirstForKeyLookups()
    {
        QTemporaryDir dir;
        WriteTestFile(langPath(dir), "lang_Log_Title|登录|Sign in\r\n");
        testSessionSlot() = std::make_unique<ProgramSession>(dir.path(), QStringLiteral("C"));
        QCOMPARE(testSession().texts().chineseText(QStringLiteral("lang_Log_Title")), QStringLiteral("登录"));
        QCOMPARE(testSession().texts().englishText(QStringLiteral("lang_Log_Title")), QStringLiteral("Sign in"));
        // Locale "C" starts the session in English, so the current language gives the same text as
        // englishText.
        QCOMPARE(testSession().texts().textOfKey(QStringLiteral("LANG_LOG_TITLE")), QStringLiteral("Sign in"));
    }

    // Lookups are remembered: rows added or read afterwards must still win.
    void lookupsMadeBeforeNewRowsSeeThem()
    {
        QTemporaryDir dir;
        const QString path = langPath(dir);
        WriteTestFile(path, "lang_Log_Title|登录|Sign in\r\nlang_New_Key|新|New\r\n");
        LanguageList list;
        list.setChinese(false);
        // These lookups fail on an empty list and leave something to remember. Both functions are
        // asked, so each one's memory is tested when rows arrive.
        QCOMPARE(list.textOf(QStringLiteral("lang_Log_Title")), QStringLiteral("lang_Log_Title"));
        QCOMPARE(list.textOfKey(QStringLiteral("lang_Log_Title")), QStringLiteral("lang_Log_Title"));
        addDefaultTexts(list);
        QCOMPARE(list.textOf(QStringLiteral("lang_Log_Title")), QStringLiteral("User login"));
        QCOMPARE(list.textOfKey(QStringLiteral("lang_Log_Title")), QStringLiteral("User login"));
        // A miss on a key that only the file has; the table rows just added do not change it.
        QCOMPARE(list.textOf(QStringLiteral("lang_New_Key")), QStringLiteral("lang_New_Key"));
        // Reading the file has to drop what was remembered, hits as well as misses: "User login"
        // must give way to "Sign in", and lang_New_Key must now be found.
        list.initReadOnly(path);
        QCOMPARE(list.textOf(QStringLiteral("lang_Log_Title")), QStringLiteral("Sign in"));
        QCOMPARE(list.textOfKey(QStringLiteral("lang_log_title")), QStringLiteral("Sign in"));
        QCOMPARE(list.chineseText(QStringLiteral("lang_Log_Title")), QStringLiteral("登录"));
        QCOMPARE(list.textOf(QStringLiteral("lang_New_Key")), QStringLiteral("New"));
        // The language is read at each lookup, not remembered with it.
        list.setChinese(true);
        QCOMPARE(list.textOf(QStringLiteral("lang_New_Key")), QStringLiteral("新"));
        LanguageList copy;
        // Asked before the copy, so that copyDefaults also has a remembered miss to clear.
        QCOMPARE(copy.textOfKey(QStringLiteral("lang_Log_Title")), QStringLiteral("lang_Log_Title"));
        copy.copyDefaults(list);
        // copyDefaults brings over the table rows but neither the file rows nor the language: the
        // source would answer "登录" here, the copy gives the table's English text.
        QCOMPARE(copy.textOfKey(QStringLiteral("lang_Log_Title")), QStringLiteral("User login"));
    }

    void localeDecidesInitialLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("zh_CN") << "zh_CN" << true;
        // Only zh_CN selects Chinese. The other zh locales start in English, so a test on the "zh"
        // prefix alone would be wrong.
        QTest::newRow("zh_TW") << "zh_TW" << false;
        QTest::newRow("zh_HK") << "zh_HK" << false;
        QTest::newRow("zh_SG") << "zh_SG" << false;
        QTest::newRow("en_US") << "en_US" << false;
        QTest::newRow("C") << "C" << false;
    }

    void localeDecidesInitialLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(bool, chinese);
        // Checks the rule on its own and then through the session, which has to apply it when it
        // is created.
        QCOMPARE(isChineseLocale(locale), chinese);
        QTemporaryDir dir;
        testSessionSlot() = std::make_unique<ProgramSession>(dir.path(), locale);
        QCOMPARE(testSession().chinese(), chinese);
    }

    // langText may be called while no session exists; it then gives back the key instead of a
    // text.
    void noListGivesKey()
    {
        testSessionSlot().reset();
        QCOMPARE(langText(QStringLiteral("lang_Btn_AddDev")), QStringLiteral("lang_Btn_AddDev"));
    }
};

QTEST_GUILESS_MAIN(TestLang)
#include "tst_lang.moc"
