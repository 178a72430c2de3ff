#include <QtTest>

#include "TestFiles.h"

#include <QStringEncoder>

#include "lang/KivoLang.h"
#include "session/ProgramTexts.h"

namespace {

// Rows of the built-in text table.
constexpr int RowCount = 204;

QString langPath(const QTemporaryDir &dir)
{
    return dir.filePath(QString::fromLatin1(LangFileName));
}

} // namespace

class TestLang : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { FreeLangList(); }

    void tableOrderAndSize()
    {
        TKivoLangList list;
        AddDefaultTexts(list);
        QCOMPARE(list.DefaultName().size(), RowCount);
        QCOMPARE(list.DefaultCN().size(), RowCount);
        QCOMPARE(list.DefaultEN().size(), RowCount);
        QCOMPARE(list.DefaultName().at(0), QStringLiteral("lang_Wel_Title"));
        QCOMPARE(list.DefaultName().at(34), QStringLiteral("lang_Lbl_DevName"));
        QCOMPARE(list.DefaultName().at(42), QStringLiteral("lang_Lbl_DevName"));
        QCOMPARE(list.DefaultCN().at(42), QStringLiteral("Tarvex"));
        QCOMPARE(list.DefaultName().at(44), QStringLiteral("lang_Lbl_DevID"));
        QCOMPARE(list.DefaultEN().at(44), QStringLiteral(" Dev ID:"));
        QCOMPARE(list.DefaultName().at(124), QStringLiteral("lang_Hint_Remote"));
        QCOMPARE(list.DefaultName().at(135), QStringLiteral("lang_Hint_NoTargetDev"));
        QCOMPARE(list.DefaultName().at(136), QStringLiteral("lang_Hint_OtherErr"));
        QCOMPARE(list.DefaultName().at(137), QStringLiteral("lang_Hint_IniWriteErr"));
        QCOMPARE(list.DefaultName().at(138), QStringLiteral("lang_Hint_HttpPortErr"));
        QCOMPARE(list.DefaultName().at(139), QStringLiteral("lang_Hint_AddressErr"));
        QCOMPARE(list.DefaultName().at(140), QStringLiteral("lang_Hint_UpWebNoHost"));
        QCOMPARE(list.DefaultName().at(141), QStringLiteral("lang_Hint_IOTCountsRefused"));
        QCOMPARE(list.DefaultName().at(149), QStringLiteral("lang_Hint_UpgradeNoReply"));
        QCOMPARE(list.DefaultName().at(150), QStringLiteral("lang_Hint_Interface"));
        QCOMPARE(list.DefaultEN().at(150), QStringLiteral("Network interface: %1"));
        QCOMPARE(list.DefaultName().at(151), QStringLiteral("lang_Hint_NoNetwork"));
        QCOMPARE(list.DefaultName().at(152), QStringLiteral("lang_Hint_NotConnected"));
        QCOMPARE(list.DefaultCN().at(152), QStringLiteral("未连接设备，请先点击设备！"));
        QCOMPARE(list.DefaultEN().at(152), QStringLiteral("No device is connected: click a device first!"));
        QCOMPARE(list.DefaultCN().at(151), QStringLiteral("没有可用的网络，请检查网线和网络设置！"));
        QCOMPARE(list.DefaultEN().at(151),
                 QStringLiteral("No network is up: check the cable and the network settings!"));
        QCOMPARE(list.DefaultName().at(153), QStringLiteral("lang_Hint_SettingsFolder"));
        QCOMPARE(list.DefaultCN().at(153), QStringLiteral("设置文件夹：%1"));
        QCOMPARE(list.DefaultEN().at(153), QStringLiteral("Settings folder: %1"));
        QCOMPARE(list.DefaultName().at(154), QStringLiteral("lang_Hint_DevFilter"));
        QCOMPARE(list.DefaultName().at(155), QStringLiteral("lang_Menu_DevConnect"));
        QCOMPARE(list.DefaultEN().at(155), QStringLiteral("&Connect"));
        QCOMPARE(list.DefaultName().at(156), QStringLiteral("lang_Acc_SetBasic"));
        // The device list file: menu entries, dialogs and results.
        QCOMPARE(list.DefaultName().at(157), QStringLiteral("lang_Menu_ExportDevList"));
        QCOMPARE(list.DefaultCN().at(157), QStringLiteral("导出设备列表(&E)..."));
        QCOMPARE(list.DefaultEN().at(157), QStringLiteral("&Export device list..."));
        QCOMPARE(list.DefaultName().at(158), QStringLiteral("lang_Menu_ImportDevList"));
        QCOMPARE(list.DefaultEN().at(158), QStringLiteral("&Import device list..."));
        QCOMPARE(list.DefaultName().at(163), QStringLiteral("lang_Hint_DevListImportFull"));
        QCOMPARE(list.DefaultName().at(164), QStringLiteral("lang_Hint_DevListImportFailed"));
        QCOMPARE(list.DefaultCN().at(164), QStringLiteral("%1 未导入，设备列表保持不变：%2"));
        QCOMPARE(list.DefaultEN().at(164), QStringLiteral("%1 was not imported; the device list is unchanged: %2"));
        // The inputs panel's watch.
        QCOMPARE(list.DefaultName().at(165), QStringLiteral("lang_Chk_WatchInputs"));
        QCOMPARE(list.DefaultCN().at(165), QStringLiteral("监视输入"));
        QCOMPARE(list.DefaultEN().at(165), QStringLiteral("Watch inputs"));
        QCOMPARE(list.DefaultName().at(166), QStringLiteral("lang_Acc_WatchInputs"));
        QCOMPARE(list.DefaultEN().at(166), QStringLiteral("reads the inputs every %1 ms"));
        // The traffic window's filter and Save.
        QCOMPARE(list.DefaultName().at(167), QStringLiteral("lang_Lbl_TrafficPeer"));
        QCOMPARE(list.DefaultEN().at(167), QStringLiteral("Device:"));
        QCOMPARE(list.DefaultName().at(173), QStringLiteral("lang_Acc_TrafficLog"));
        QCOMPARE(list.DefaultCN().at(173), QStringLiteral("通信记录"));
        QCOMPARE(list.DefaultEN().at(173), QStringLiteral("Traffic log"));
        // A tile's address marks and the search's count.
        QCOMPARE(list.DefaultName().at(174), QStringLiteral("lang_Hint_AddrConflict"));
        QCOMPARE(list.DefaultEN().at(175), QStringLiteral("not reachable from this PC without a route"));
        QCOMPARE(list.DefaultName().at(176), QStringLiteral("lang_Hint_AddrConflicts"));
        QCOMPARE(list.DefaultCN().at(176), QStringLiteral("搜索发现 %1 处地址冲突！"));
        // Settings applied to several devices.
        QCOMPARE(list.DefaultName().at(177), QStringLiteral("lang_Menu_BatchSettings"));
        QCOMPARE(list.DefaultEN().at(177), QStringLiteral("&Apply settings..."));
        QCOMPARE(list.DefaultName().at(179), QStringLiteral("lang_Hint_BatchUnchanged"));
        QCOMPARE(list.DefaultCN().at(179), QStringLiteral("留空＝不变"));
        QCOMPARE(list.DefaultName().at(RowCount - 1), QStringLiteral("lang_Acc_BatchResults"));
        QCOMPARE(list.DefaultEN().at(RowCount - 1), QStringLiteral("result per device"));
        // Only the two known keys are duplicated.
        QCOMPARE(QSet<QString>(list.DefaultName().begin(), list.DefaultName().end()).size(), RowCount - 2);
        // The two texts of each row are either both set or both empty.
        for (int i = 0; i < RowCount; ++i)
            QCOMPARE(list.DefaultCN().at(i).isEmpty(), list.DefaultEN().at(i).isEmpty());
    }

    void missingFileIsWrittenFromTable()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CreateLangList(dir.path(), QStringLiteral("en_US"));
        const QByteArray bytes = ReadTestFile(langPath(dir));
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("\r\n"));
        QVERIFY(!bytes.contains("\r\r"));
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));

        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        QVERIFY(!utf8.hasError());
        QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.takeLast(), QString());
        QCOMPARE(lines.size(), 1 + RowCount);
        QCOMPARE(lines.at(0), QString::fromUtf8(LangFileHeader));
        QCOMPARE(lines.at(1), QStringLiteral("lang_Wel_Title|欢迎使用Tarvex|Welcom to use Tarvex"));
        QCOMPARE(lines.at(35), QStringLiteral("lang_Lbl_DevName|未知设备|Unknown device"));
        QCOMPARE(lines.at(43), QStringLiteral("lang_Lbl_DevName|Tarvex|Tarvex"));
        QCOMPARE(lines.at(45), QStringLiteral("lang_Lbl_DevID|设备ID：| Dev ID:"));
        QCOMPARE(lines.at(55), QStringLiteral("lang_Lbl_DevOutIOCount|输出资源  |Output IO Count  "));
        QCOMPARE(lines.at(125), QStringLiteral("lang_Hint_Remote||"));
        QCOMPARE(lines.at(136), QStringLiteral("lang_Hint_NoTargetDev| 未选择目标！| No target device！"));
        QCOMPARE(lines.at(137), QStringLiteral("lang_Hint_OtherErr| 其他错误！| Other Error!"));
        // Two-line texts keep their break as "///".
        QVERIFY(lines.at(4).startsWith(QStringLiteral("lang_Wel_Litle1Info|")));
        QCOMPARE(lines.at(4).count(QStringLiteral("///")), 2);
        QCOMPARE(lines.at(4).count(QLatin1Char('|')), 2);

        // Read back: the file rows are in use and agree with the table.
        QCOMPARE(LangList->FileRowCount(), RowCount);
        LangList->LangBool = true;
        QCOMPARE(LangText(QStringLiteral("lang_Wel_Litle1Info")),
                 QString(LangList->DefaultCN().at(3)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }

    void existingEmptyFileIsNotRewritten()
    {
        QTemporaryDir dir;
        WriteTestFile(langPath(dir), QByteArray());
        CreateLangList(dir.path(), QStringLiteral("en_US"));
        QCOMPARE(QFileInfo(langPath(dir)).size(), 0);
        QCOMPARE(LangList->FileRowCount(), 0);
        QCOMPARE(LangText(QStringLiteral("lang_Btn_SearchDev")), QStringLiteral("Search Device"));
    }

    void unwritableFileLeavesBuiltInRows()
    {
        QTemporaryDir dir;
        const QString notADir = dir.filePath(QStringLiteral("plain"));
        WriteTestFile(notADir, "x");
        CreateLangList(notADir, QStringLiteral("zh_CN"));
        QVERIFY(!QFile::exists(QDir(notADir).filePath(QStringLiteral("lang.txt"))));
        QVERIFY(LangList->LangBool);
        QCOMPARE(LangList->FileRowCount(), 0);
        QCOMPARE(LangText(QStringLiteral("lang_Btn_SearchDev")), QStringLiteral("搜索设备"));
    }

    void readRules_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("expected");

        QTest::newRow("four fields: CN") << QByteArray("k|a|b|c\r\n") << "k" << true << "a";
        QTest::newRow("four fields: EN is the last") << QByteArray("k|a|b|c\r\n") << "k" << false << "c";
        QTest::newRow("two fields: CN empty") << QByteArray("k|x\r\n") << "k" << true << "";
        QTest::newRow("two fields: EN") << QByteArray("k|x\r\n") << "k" << false << "x";
        QTest::newRow("/// is a line feed") << QByteArray("k|a///b|c///d\r\n") << "k" << true << "a\nb";
        QTest::newRow("/// in EN") << QByteArray("k|a///b|c///d\r\n") << "k" << false << "c\nd";
        QTest::newRow("key keeps ///") << QByteArray("k///x|a|b\r\n") << "k///x" << false << "b";
        QTest::newRow("case ignored") << QByteArray("MyKey|a|b\r\n") << "MYKEY" << true << "a";
        QTest::newRow("first of two wins") << QByteArray("k|a1|b1\r\nk|a2|b2\r\n") << "k" << false << "b1";
        QTest::newRow("second reached by text") << QByteArray("k|a1|b1\r\nk|a2|b2\r\n") << "a2" << false << "b2";
        QTest::newRow("comment skipped") << QByteArray(";k|a|b\r\n") << ";k" << true << ";k";
        QTest::newRow("blank before ; is a row") << QByteArray(" ;k|a|b\r\n") << " ;k" << true << "a";
        QTest::newRow("comma starts a row") << QByteArray(",k|a|b\r\n") << ",k" << false << "b";
        QTest::newRow("nothing trimmed") << QByteArray(" k | a | b \r\n") << " k " << false << " b ";
        QTest::newRow("CR alone ends a line") << QByteArray("k1|a|b\rk2|c|d\nk3|e|f") << "k2" << true << "c";
        QTest::newRow("last line without end") << QByteArray("k1|a|b\rk2|c|d\nk3|e|f") << "k3" << false << "f";
        QTest::newRow("empty file text overrides table")
            << QByteArray("lang_Btn_AddDev||Add\r\n") << "lang_Btn_AddDev" << true << "";
        QTest::newRow("table serves missing key") << QByteArray("k|a|b\r\n") << "lang_Btn_AddDev" << true << "添加设备";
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
        WriteTestFile(langPath(dir), file);
        CreateLangList(dir.path(), QStringLiteral("C"));
        LangList->LangBool = chinese;
        QCOMPARE(LangText(lookup), expected);
        QCOMPARE(ReadTestFile(langPath(dir)), file); // an existing file is never rewritten
    }

    void lineWithoutBarGivesEmptyEntry()
    {
        QTemporaryDir dir;
        WriteTestFile(langPath(dir), "no bar here\r\n\r\nk|a|b\r\n");
        CreateLangList(dir.path(), QStringLiteral("C"));
        QCOMPARE(LangList->FileRowCount(), 2);
        // The empty entry answers the empty string before any table row does.
        LangList->LangBool = false;
        QCOMPARE(LangText(QString()), QString());
        QCOMPARE(LangText(QStringLiteral("no bar here")), QStringLiteral("no bar here"));
    }

    void gb18030File()
    {
        QStringEncoder gb("GB18030");
        QVERIFY2(gb.isValid(), "GB18030 codec not available");
        const QString content = QStringLiteral(";注释\r\nlang_Btn_SearchDev|查找设备|Find|x\r\nk2|中文|英文\r\n");
        const QByteArray bytes = gb.encode(content);
        QVERIFY(!gb.hasError());
        QTemporaryDir dir;
        WriteTestFile(langPath(dir), bytes);
        CreateLangList(dir.path(), QStringLiteral("C"));
        QCOMPARE(LangList->FileRowCount(), 2);
        LangList->LangBool = true;
        QCOMPARE(LangText(QStringLiteral("lang_Btn_SearchDev")), QStringLiteral("查找设备"));
        QCOMPARE(LangText(QStringLiteral("英文")), QStringLiteral("中文"));
        LangList->LangBool = false;
        QCOMPARE(LangText(QStringLiteral("lang_Btn_SearchDev")), QStringLiteral("x"));
    }

    void decodeTextFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("utf-8") << QByteArray("\xE4\xB8\xAD|a") << QStringLiteral("中|a");
        QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBF" "a") << QStringLiteral("a");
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
        QCOMPARE(DecodeTextFile(bytes), expected);
    }

    void builtInTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("cn");
        QTest::addColumn<QString>("en");
        QTest::newRow("DevName resolves to first row")
            << "lang_Lbl_DevName" << QStringLiteral("未知设备") << "Unknown device";
        QTest::newRow("DevID resolves to first row") << "lang_Lbl_DevID" << QStringLiteral("设备ID：") << "Device ID:";
        QTest::newRow("Remote is empty") << "lang_Hint_Remote" << "" << "";
        QTest::newRow("empty string") << "" << "" << "";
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
        QTest::newRow("link is an address")
            << "lang_Wel_Litle1Link" << "https://www.tarvex.example/products/" << "https://www.tarvex.example/products/";
    }

    void builtInTexts()
    {
        QFETCH(QString, key);
        QFETCH(QString, cn);
        QFETCH(QString, en);
        QTemporaryDir dir;
        CreateLangList(dir.path(), QStringLiteral("en_US")); // file written and read back
        LangList->LangBool = true;
        QCOMPARE(LangText(key), cn);
        LangList->LangBool = false;
        QCOMPARE(LangText(key), en);
        if (!key.isEmpty()) {
            QCOMPARE(LangList->CNLangFun(key), cn);
            QCOMPARE(LangList->ENLangFun(key), en);
        }
    }

    void keyOnlyLookups()
    {
        TKivoLangList list;
        AddDefaultTexts(list); // no file: built-in rows only
        list.LangBool = false;
        QCOMPARE(list.NameLangFun(QStringLiteral("lang_log_title")), QStringLiteral("User login"));
        list.LangBool = true;
        QCOMPARE(list.NameLangFun(QStringLiteral("lang_Log_Title")), QStringLiteral("用户登陆"));
        // Texts are not keys for these three.
        QCOMPARE(list.NameLangFun(QStringLiteral("User login")), QStringLiteral("User login"));
        QCOMPARE(list.CNLangFun(QStringLiteral("User login")), QString());
        QCOMPARE(list.NameLangFun(QStringLiteral("lang_No_Such")), QStringLiteral("lang_No_Such"));
        QCOMPARE(list.CNLangFun(QStringLiteral("lang_No_Such")), QString());
        QCOMPARE(list.ENLangFun(QStringLiteral("lang_No_Such")), QString());
        // Fixed language whatever LangBool says.
        QCOMPARE(list.ENLangFun(QStringLiteral("lang_Log_Title")), QStringLiteral("User login"));
        list.LangBool = false;
        QCOMPARE(list.CNLangFun(QStringLiteral("lang_Log_Title")), QStringLiteral("用户登陆"));
    }

    void fileRowsComeFirstForKeyLookups()
    {
        QTemporaryDir dir;
        WriteTestFile(langPath(dir), "lang_Log_Title|登录|Sign in\r\n");
        CreateLangList(dir.path(), QStringLiteral("C"));
        QCOMPARE(LangList->CNLangFun(QStringLiteral("lang_Log_Title")), QStringLiteral("登录"));
        QCOMPARE(LangList->ENLangFun(QStringLiteral("lang_Log_Title")), QStringLiteral("Sign in"));
        QCOMPARE(LangList->NameLangFun(QStringLiteral("LANG_LOG_TITLE")), QStringLiteral("Sign in"));
    }

    // Lookups are remembered: rows added or read afterwards must still win.
    void lookupsMadeBeforeNewRowsSeeThem()
    {
        QTemporaryDir dir;
        const QString path = langPath(dir);
        WriteTestFile(path, "lang_Log_Title|登录|Sign in\r\nlang_New_Key|新|New\r\n");
        TKivoLangList list;
        list.LangBool = false;
        QCOMPARE(list.AllLangFun(QStringLiteral("lang_Log_Title")), QStringLiteral("lang_Log_Title"));
        QCOMPARE(list.NameLangFun(QStringLiteral("lang_Log_Title")), QStringLiteral("lang_Log_Title"));
        AddDefaultTexts(list);
        QCOMPARE(list.AllLangFun(QStringLiteral("lang_Log_Title")), QStringLiteral("User login"));
        QCOMPARE(list.NameLangFun(QStringLiteral("lang_Log_Title")), QStringLiteral("User login"));
        QCOMPARE(list.AllLangFun(QStringLiteral("lang_New_Key")), QStringLiteral("lang_New_Key"));
        list.ReadOnly(path);
        QCOMPARE(list.AllLangFun(QStringLiteral("lang_Log_Title")), QStringLiteral("Sign in"));
        QCOMPARE(list.NameLangFun(QStringLiteral("lang_log_title")), QStringLiteral("Sign in"));
        QCOMPARE(list.CNLangFun(QStringLiteral("lang_Log_Title")), QStringLiteral("登录"));
        QCOMPARE(list.AllLangFun(QStringLiteral("lang_New_Key")), QStringLiteral("New"));
        // The language is read at each lookup, not remembered with it.
        list.LangBool = true;
        QCOMPARE(list.AllLangFun(QStringLiteral("lang_New_Key")), QStringLiteral("新"));
        TKivoLangList copy;
        QCOMPARE(copy.NameLangFun(QStringLiteral("lang_Log_Title")), QStringLiteral("lang_Log_Title"));
        copy.CopyDefaults(list);
        QCOMPARE(copy.NameLangFun(QStringLiteral("lang_Log_Title")), QStringLiteral("User login"));
    }

    void localeDecidesInitialLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("zh_CN") << "zh_CN" << true;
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
        QCOMPARE(IsChineseLocale(locale), chinese);
        QTemporaryDir dir;
        CreateLangList(dir.path(), locale);
        QCOMPARE(LangList->LangBool, chinese);
    }

    void noListGivesKey()
    {
        FreeLangList();
        QCOMPARE(LangText(QStringLiteral("lang_Btn_AddDev")), QStringLiteral("lang_Btn_AddDev"));
    }
};

QTEST_GUILESS_MAIN(TestLang)
#include "tst_lang.moc"
