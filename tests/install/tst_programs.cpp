// The installed programs' command lines, run as processes: the window
// program answers --help and --version and refuses a wrong option without
// a display; both programs take --settings-dir.

#include <QtTest>

#include "TestFiles.h"

#include <QProcess>

namespace {

// What is left of a finished process. The defaults describe one that gave no result: a program
// that could not be started or ran into the time limit has crashed set, exitCode at -1 and no
// output, so tests check crashed before they look at the rest.
struct Run
{
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
};

// No display at all: a program that made a QApplication here would die.
QProcessEnvironment noDisplay()
{
    // The other variables are kept, since the programs may need them to start at all. Naming xcb
    // makes Qt insist on an X display, which is then not there; a test that wants a window has to
    // pass -platform, which takes precedence over the variable.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env = noDisplay())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    Run r;
    // False after 30 seconds, but also at once when the program could not be started. The second
    // wait lets the killed process end before its QProcess is destroyed.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        r.crashed = true;
        return r;
    }
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    // An exit code means something only after a normal exit, so crashed is set from the exit
    // status first.
    r.exitCode = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// The paths come from the build as string literals, which QStringLiteral requires.
const QString Tarvex = QStringLiteral(TARVEX_PROGRAM);
const QString Tarvexctl = QStringLiteral(TARVEXCTL_PROGRAM);

} // namespace

class TestPrograms : public QObject
{
    Q_OBJECT

private slots:
    void windowCommandLine_data()
    {
        // A correct request for information ends with 0 and writes to stdout alone; a wrong
        // command line ends with 2 and writes to stderr alone.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutHas"); // empty: nothing on stdout
        QTest::addColumn<QString>("stderrHas"); // empty: nothing on stderr

        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0
                                << QStringLiteral("--settings-dir <DIR>") << QString();
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << 0 << QStringLiteral("Usage: tarvex [options]")
                            << QString();
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0
                                   << QStringLiteral("tarvex " TARVEX_VERSION "\n") << QString();
        // The option of Qt and its value have to be passed over, otherwise "minimal" would be
        // reported as a stray argument and --version never answered.
        QTest::newRow("--version after a Qt option")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("minimal"), QStringLiteral("--version")} << 0
            << QStringLiteral("tarvex " TARVEX_VERSION) << QString();
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")} << 2 << QString()
                                        << QStringLiteral("tarvex: Unknown option 'frobnicate'");
        // A good option with its value comes first, so the check must not stop after the first
        // option it knows.
        QTest::newRow("unknown option after a good one")
            << QStringList{QStringLiteral("--settings-dir"), QStringLiteral("/tmp"), QStringLiteral("-x")} << 2
            << QString() << QStringLiteral("Unknown option 'x'");
        QTest::newRow("stray argument") << QStringList{QStringLiteral("devices.ini")} << 2 << QString()
                                        << QStringLiteral("unexpected argument \"devices.ini\"");
        QTest::newRow("--settings-dir without folder") << QStringList{QStringLiteral("--settings-dir")} << 2
                                                       << QString() << QStringLiteral("Missing value after");
        QTest::newRow("--help names the traffic log") << QStringList{QStringLiteral("--help")} << 0
                                                      << QStringLiteral("--traffic-log <FILE>") << QString();
        QTest::newRow("--traffic-log without file") << QStringList{QStringLiteral("--traffic-log")} << 2 << QString()
                                                    << QStringLiteral("Missing value after");
        // The equals sign gives the option a value, though an empty one. The parser accepts that,
        // so it takes a check of its own with its own text, unlike the row before where the value
        // is absent.
        QTest::newRow("--traffic-log empty") << QStringList{QStringLiteral("--traffic-log=")} << 2 << QString()
                                             << QStringLiteral("tarvex: --traffic-log needs a file");
    }

    // Exit code 2 and a line on stderr, or the text on stdout: in every case
    // without a display, so never after a QApplication was made.
    void windowCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutHas);
        QFETCH(QString, stderrHas);
        const Run r = run(Tarvex, arguments);
        QVERIFY(!r.crashed);
        QCOMPARE(r.exitCode, exitCode);
        // An empty expectation is compared exactly instead of being searched for, because every
        // text contains the empty one.
        if (stdoutHas.isEmpty())
            QCOMPARE(r.out, QString());
        else
            QVERIFY2(r.out.contains(stdoutHas), qPrintable(r.out));
        if (stderrHas.isEmpty())
            QCOMPARE(r.err, QString());
        else
            QVERIFY2(r.err.contains(stderrHas) && r.err.endsWith(QLatin1Char('\n')), qPrintable(r.err));
    }

    // -platform reaches QApplication (no display else) and the window keeps
    // its texts in the folder named, made on the way.
    void windowUsesNamedFolderAndQtOptions()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Neither of the two levels exists yet, so the program has to make the parent folder too.
        const QString folder = dir.filePath(QStringLiteral("named/settings"));
        // Uses QProcess directly, since run() waits for the end and this test has to look into the
        // folder while the window is open.
        QProcess p;
        p.setProcessEnvironment(noDisplay());
        p.start(Tarvex, {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--settings-dir"),
                         folder});
        QVERIFY(p.waitForStarted());
        // The welcome window writes the missing lang.txt as it is made; no
        // network is touched before the main window shows.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("lang.txt")))
                                     || p.state() == QProcess::NotRunning,
                                 20000);
        // Noted before terminate(), because afterwards a program that had died early could not be
        // told from one that was asked to stop. It is checked after the end, when the error output
        // is complete and can be shown as the reason.
        const bool running = p.state() == QProcess::Running;
        // SIGTERM, as when the session ends: the windows close the usual
        // way, so the welcome window's closing writes the port.
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
        QVERIFY2(running, p.readAllStandardError().constData());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QFileInfo(QDir(folder).filePath(QStringLiteral("lang.txt"))).size() > 0);
        // The port is written on closing, so its presence shows that the window went through its
        // usual end and saved into the named folder.
        QVERIFY(ReadTestFile(QDir(folder).filePath(QStringLiteral("program.ini"))).contains("GPIOPort=8899"));
        // The program's own folder got nothing.
        QVERIFY(!QFileInfo::exists(QFileInfo(Tarvex).dir().filePath(QStringLiteral("program.ini"))));
    }

    void windowRefusesUnusableFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A plain file stands where a folder would be needed, so "file/sub" cannot be made under
        // any user, even one with all permissions.
        WriteTestFile(dir.filePath(QStringLiteral("file")), "x");
        const Run r = run(Tarvex, {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                   QStringLiteral("--settings-dir"), dir.filePath(QStringLiteral("file/sub"))});
        QVERIFY(!r.crashed);
        QCOMPARE(r.exitCode, 1);
        // Qt may have said something of its own before.
        const QString expected = QStringLiteral("tarvex: the settings folder %1 could not be created\n")
                                     .arg(dir.filePath(QStringLiteral("file/sub")));
        // The message has to stand at the start of a line, be it the first or a later one.
        QVERIFY2(r.err.startsWith(expected) || r.err.contains(QLatin1Char('\n') + expected), qPrintable(r.err));
    }

    // A traffic log that cannot be opened: exit 1 with the reason, before a
    // window (no display needed to get there), and nothing made.
    void windowRefusesUnusableTrafficLog()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Two levels of the path do not exist. The log does not make them, and the check for "no"
        // further down would notice if it did.
        const QString log = dir.filePath(QStringLiteral("no/such/traffic.log"));
        const Run r = run(Tarvex, {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--settings-dir"),
                                   dir.filePath(QStringLiteral("settings")), QStringLiteral("--traffic-log"), log});
        QVERIFY(!r.crashed);
        QCOMPARE(r.exitCode, 1);
        // Ends at the bracket: the reason behind it comes from the system and may be worded
        // differently.
        const QString expected = QStringLiteral("tarvex: the traffic log %1 cannot be opened (").arg(log);
        QVERIFY2(r.err.startsWith(expected) || r.err.contains(QLatin1Char('\n') + expected), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("no"))));
        // The welcome window writes lang.txt when it is made, so its absence shows that the
        // program stopped before that.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("settings/lang.txt"))));
    }

    // tarvexctl: exit 4 and one line; the command never ran.
    void ctlRefusesUnusableTrafficLog()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Gives the image command a valid folder, so that it would succeed if it were reached. An
        // image file at the end would therefore mean that the refusal came too late.
        WriteTestFile(dir.filePath(QStringLiteral("www/index.htm")), "<p>x</p>");
        const QString image = dir.filePath(QStringLiteral("www.img"));
        // The folder itself is named as the log, and a folder cannot be opened for writing.
        const Run r = run(Tarvexctl, {QStringLiteral("--settings-dir"), dir.filePath(QStringLiteral("settings")),
                                      QStringLiteral("--traffic-log"), dir.path(), QStringLiteral("image"),
                                      dir.filePath(QStringLiteral("www")), QStringLiteral("-o"), image});
        QVERIFY(!r.crashed);
        QCOMPARE(r.exitCode, 4);
        // One line break in total: the reason is a single line with no usage text after it.
        QVERIFY2(r.err.startsWith(QStringLiteral("tarvexctl: ")) && r.err.contains(dir.path())
                     && r.err.contains(QStringLiteral("--traffic-log")) && r.err.count(QLatin1Char('\n')) == 1,
                 qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(image));
    }

    // tarvexctl reads program.ini and lang.txt from the folder named: its
    // language and its texts.
    void ctlReadsNamedFolder_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("expected");
        QTest::newRow("English") << QByteArray("[System]\r\nLanguage=0\r\n") << QStringLiteral("EnglishMarker");
        QTest::newRow("Chinese") << QByteArray("[System]\r\nLanguage=1\r\n") << QStringLiteral("中文标记");
    }

    void ctlReadsNamedFolder()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("ctl"));
        WriteTestFile(QDir(folder).filePath(QStringLiteral("program.ini")), ini);
        // Each line holds the key, the Chinese text and the English text, separated by bars. The
        // markers do not occur in the program's own texts, so finding one proves that this file
        // was read, and which one proves the language.
        WriteTestFile(QDir(folder).filePath(QStringLiteral("lang.txt")),
                      QStringLiteral(";header\r\nlang_Cli_PasswordArgument|中文标记|EnglishMarker\r\n").toUtf8());
        // A password as an argument is refused with a text of the language file.
        const Run r = run(Tarvexctl, {QStringLiteral("--settings-dir"), folder, QStringLiteral("info"),
                                      QStringLiteral("10.66.0.11"), QStringLiteral("--password=x")});
        QVERIFY(!r.crashed);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(expected), qPrintable(r.err));
    }

    void ctlRefusesUnusableFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteTestFile(dir.filePath(QStringLiteral("file")), "x");
        // The option is joined to its value with an equals sign here, where the other tests pass
        // the two apart. The image command itself is complete, so the folder is the one thing to
        // fail on.
        const Run r = run(Tarvexctl, {QStringLiteral("--settings-dir=") + dir.filePath(QStringLiteral("file/sub")),
                                      QStringLiteral("image"), dir.path(), QStringLiteral("-o"),
                                      dir.filePath(QStringLiteral("www.img"))});
        QVERIFY(!r.crashed);
        QCOMPARE(r.exitCode, 4);
        QVERIFY2(r.err.startsWith(QStringLiteral("tarvexctl: ")) && r.err.contains(QStringLiteral("--settings-dir")),
                 qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("www.img"))));
    }

    void ctlHelpAndManPageName_data()
    {
        // Each way the program describes itself has to mention the option, so that help, man page
        // and shell completion stay in step when options change.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")};
        QTest::newRow("help of a command") << QStringList{QStringLiteral("search"), QStringLiteral("--help")};
        QTest::newRow("man page") << QStringList{QStringLiteral("--man-page")};
        QTest::newRow("completion") << QStringList{QStringLiteral("--completion-words"), QStringLiteral("info")};
    }

    void ctlHelpAndManPageName()
    {
        QFETCH(QStringList, arguments);
        const Run r = run(Tarvexctl, arguments);
        QCOMPARE(r.exitCode, 0);
        // In the man page source the hyphens are written with a backslash before them, so the
        // option is looked for in that form too.
        QVERIFY2(r.out.contains(QStringLiteral("--settings-dir")) || r.out.contains(QStringLiteral("\\-\\-settings\\-dir")),
                 qPrintable(r.out));
    }
};

// Makes no QApplication: this test only starts other programs and can itself run without a
// display.
QTEST_GUILESS_MAIN(TestPrograms)
#include "tst_programs.moc"
