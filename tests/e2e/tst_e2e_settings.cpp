// Broken settings and language files, with the real main window (offscreen)
// and the desktop seams replaced by recorders: no network. Run by
// e2e_settings.sh, once as it is and once with the settings folder mounted
// read-only in a private mount namespace (TARVEX_READONLY_DIR set).

#include "FakeServices.h"
#include "TestSettings.h"

#include "mainwindow/MainWindow.h"
#include "session/ProgramTexts.h"
#include "settings/ProgramIni.h"

#include <QDeadlineTimer>
#include <QtTest>

namespace {

// What the tool never changes: kept byte for byte at the top of the file.
const QByteArray Head = QByteArrayLiteral(
    "; Tarvex settings, kept by hand\r\n"
    "[System]\r\n"
    "Language=0\r\n"
    "WelcomScreen=0\r\n"
    // Written at every exit; with its value already there the line stays.
    "GPIOPort=8899\r\n"
    "[Custom]\r\n"
    "Note=kept as it is\r\n");

const QByteArray Good0 = QByteArrayLiteral("IsRemote=0\r\nIP=10.66.0.50\r\nName=Good0\r\nMAC=D8 B0 4C 00 00 70 \r\n");
const QByteArray Good1 = QByteArrayLiteral("IsRemote=1\r\nIP=10.66.0.51\r\nName=Good1\r\nMAC=00 00 00 00 00 00 \r\n");
const QByteArray Good2 = QByteArrayLiteral("IsRemote=1\r\nIP=10.66.0.52\r\nName=Good2\r\nMAC=00 00 00 00 00 00 \r\n");

QByteArray settingsFile(const QByteArray &extraHead, const QByteArray &count, const QByteArray &entry1)
{
    return Head + extraHead + "[DevList]\r\nCount=" + count + "\r\n[0]\r\n" + Good0 + "[1]\r\n" + entry1 + "[2]\r\n" + Good2;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

constexpr int StartBoundMs = 5000;

} // namespace

class TestE2ESettings : public QObject
{
    Q_OBJECT

private slots:
    void brokenSettingsKeepGoodEntries_data();
    void brokenSettingsKeepGoodEntries();
    void brokenLanguageFileKeepsTexts();
    void unwritableFolderLeavesFileAndSays();
};

void TestE2ESettings::brokenSettingsKeepGoodEntries_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("kept");     // names of the entries that must survive
    QTest::addColumn<bool>("reported");        // a bad entry: a message names file and section

    const QByteArray garbage = QByteArray::fromHex("0102FFFE00") + "garbage \xC3\x28 =\x80\r\n" + "=\r\n" + "[\r\n";
    const QByteArray longLine = "Long=" + QByteArray(200000, 'x') + "\r\n";

    QTest::newRow("bad MAC") << settingsFile({}, "3", "IsRemote=0\r\nIP=10.66.0.61\r\nName=Bad1\r\nMAC=ZZ not a MAC\r\n")
                             << QStringList{"Good0", "Good2"} << true;
    // An address that cannot be reached is still the user's entry: kept as typed.
    QTest::newRow("bad address") << settingsFile({}, "3", "IsRemote=1\r\nIP=999.300.1.x\r\nName=Bad1\r\nMAC=00 00 00 00 00 00 \r\n")
                                 << QStringList{"Good0", "Bad1", "Good2"} << false;
    QTest::newRow("huge Count") << settingsFile({}, "2147483647", Good1) << QStringList{"Good0", "Good1", "Good2"} << false;
    QTest::newRow("binary garbage") << settingsFile(garbage, "3", Good1) << QStringList{"Good0", "Good1", "Good2"} << false;
    QTest::newRow("over-long line") << settingsFile(longLine, "3", Good1) << QStringList{"Good0", "Good1", "Good2"} << false;
}

void TestE2ESettings::brokenSettingsKeepGoodEntries()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, kept);
    QFETCH(bool, reported);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QString::fromLatin1(SettingsFileName));
    QVERIFY(writeFile(path, file));
    const QByteArray untouched = file.left(file.indexOf("[DevList]"));

    installFontSubstitutes();
    QDeadlineTimer started(StartBoundMs);
    OpenTestSettings(dir.path());
    FakeServices services;
    {
        MainWindow main(testSession(), services);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // A huge Count must not stall the start.
        QVERIFY(!started.hasExpired());
        QStringList shown;
        for (int i = 0; i < main.engine().devices().count(); ++i)
            shown << main.engine().devices().at(i).nameText();
        QCOMPARE(shown, kept);
        QVERIFY(main.close());
    }
    CloseTestSettings();

    if (reported) {
        QCOMPARE(services.DialogsFake.Messages.size(), 1);
        const QString message = services.DialogsFake.Messages.constFirst();
        QVERIFY2(message.contains(QString::fromLatin1(SettingsFileName)) && message.contains(QLatin1String("1")),
                 qPrintable(message));
    } else {
        QVERIFY2(services.DialogsFake.Messages.isEmpty(), qPrintable(services.DialogsFake.Messages.join('\n')));
    }

    // After a normal exit: the lines the tool does not own are there byte for
    // byte, and every good entry is saved with its address.
    const QByteArray saved = readFile(path);
    QVERIFY2(saved.startsWith(untouched), "the lines before the device list changed");
    QVERIFY(saved.contains("Count=" + QByteArray::number(kept.size()) + "\r\n"));
    for (const QString &name : kept)
        QVERIFY2(saved.contains("Name=" + name.toLatin1() + "\r\n"), qPrintable(name));
    if (!kept.contains(QStringLiteral("Bad1")))
        QVERIFY(!saved.contains("Name=Bad1"));
    QVERIFY(saved.contains("IP=10.66.0.52\r\n"));
}

void TestE2ESettings::brokenLanguageFileKeepsTexts()
{
    const QStringList keys{QStringLiteral("lang_Hint_OverTime"), QStringLiteral("lang_Hint_UpgradeComplete"),
                           QStringLiteral("lang_Hint_IniWriteErr"), QStringLiteral("lang_Hint_Noinfo"),
                           QStringLiteral("lang_Hint_TCPConnect")};
    // The texts of a clean start; it writes the language file it found missing.
    QTemporaryDir clean;
    QVERIFY(clean.isValid());
    OpenTestSettings(clean.path());
    QStringList expected;
    for (const QString &key : keys)
        expected << langText(key);
    CloseTestSettings();
    const QByteArray langFile = readFile(clean.filePath(QStringLiteral("lang.txt")));
    QVERIFY(!langFile.isEmpty());

    // The same file with garbage and an over-long line after it.
    QTemporaryDir broken;
    QVERIFY(broken.isValid());
    const QByteArray tail = QByteArray::fromHex("00FFFE80C328") + "\r\n" + QByteArray(300000, 'y') + "\r\n" + "lang_\r\n=\r\n";
    QVERIFY(writeFile(broken.filePath(QStringLiteral("lang.txt")), langFile + tail));
    FakeServices services;
    OpenTestSettings(broken.path());
    QStringList got;
    for (const QString &key : keys)
        got << langText(key);
    {
        MainWindow main(testSession(), services);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(main.close());
    }
    CloseTestSettings();
    QCOMPARE(got, expected);
    // The tool reads the language file; it never rewrites one that exists.
    QCOMPARE(readFile(broken.filePath(QStringLiteral("lang.txt"))), langFile + tail);
}

void TestE2ESettings::unwritableFolderLeavesFileAndSays()
{
    const QString dir = qEnvironmentVariable("TARVEX_READONLY_DIR");
    if (dir.isEmpty())
        QSKIP("runs in the read-only pass of e2e_settings.sh");
    const QString path = QDir(dir).filePath(QString::fromLatin1(SettingsFileName));
    const QByteArray before = readFile(path);
    QVERIFY(!before.isEmpty());
    // The folder really is read-only, root or not.
    QVERIFY(!QFile(QDir(dir).filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly));

    OpenTestSettings(dir);
    FakeServices services;
    {
        MainWindow main(testSession(), services);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(main.engine().devices().count(), 3);
        // A change to save: one device less.
        main.engine().devices().remove(1);
        QVERIFY(main.close());
    }
    const QString expected = langText("lang_Hint_IniSaveFailed").arg(QDir::toNativeSeparators(path));
    CloseTestSettings();
    QCOMPARE(readFile(path), before);
    // Said in a message box, not only in a status line nobody sees at exit.
    QCOMPARE(services.DialogsFake.Messages.size(), 1);
    QCOMPARE(services.DialogsFake.Messages.constFirst(), expected);
}

QTEST_MAIN(TestE2ESettings)
#include "tst_e2e_settings.moc"
