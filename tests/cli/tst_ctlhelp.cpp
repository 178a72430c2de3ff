// What tarvexctl prints for help, its manual page and the words of its bash
// completion, byte for byte as the files in help/ hold them; and the bash
// completion script, which completes option values and paths by itself,
// agreeing with the command table.

#include "FakeSocketFactory.h"

#include "CtlCommandLine.h"
#include "CtlContext.h"
#include "CtlSyntax.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Feeds word lists to CtlCommandLine::parse inside the test process and compares the text it hands
// back with files read from TARVEX_HELP_DIR or with words spelled out in the rows. The two
// data-driven tests share printed(), which turns an outcome that is not plain text into a marker,
// so a refusal shows up as a readable mismatch. The script test runs no bash: it reads the script
// as text, picks out its case arms and path conditions with regular expressions, and holds them
// against the tables of CtlSyntax, from the script to the tables and back.
class TestCtlHelp : public QObject
{
    Q_OBJECT

private:
    // The empty QProcessEnvironment keeps variables of the machine running the test out of the
    // parse. The program name goes in front because parse() expects the whole command line, as
    // main() would get it.
    static QString printed(const QStringList &words)
    {
        FakeSocketFactory sockets;
        CtlContext context(sockets);
        const CtlCommandLine::Outcome out =
            CtlCommandLine::parse(QStringList{QStringLiteral("tarvexctl")} + words, context, QProcessEnvironment());
        // Help must neither make a command nor report an error. The prefix puts the usage error
        // into the comparison, where it appears beside the expected text.
        if (out.command || !out.usageError.isEmpty())
            return QStringLiteral("not printed: ") + out.usageError;
        return out.print;
    }

private slots:
    // QtTest calls this once before the other slots. The same macro replaces @VERSION@ in the
    // expected texts, so a version bump needs no edit in the help files.
    void initTestCase() { QCoreApplication::setApplicationVersion(QStringLiteral(TARVEX_VERSION)); }

    void textsAsWritten_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("file"); // in help/
        QTest::newRow("--help") << QStringList{"--help"} << "tarvexctl.txt";
        QTest::newRow("-h") << QStringList{"-h"} << "tarvexctl.txt";
        QTest::newRow("help") << QStringList{"help"} << "tarvexctl.txt";
        // Help for a word that is no command falls back to the general text instead of being
        // refused.
        QTest::newRow("help of no command") << QStringList{"help", "blink"} << "tarvexctl.txt";
        for (const char *command : {"search", "info", "set", "restart", "io", "image", "upload", "apply", "list"}) {
            const QString file = QString::fromLatin1(command) + QStringLiteral(".txt");
            QTest::addRow("%s --help", command) << QStringList{command, "--help"} << file;
            QTest::addRow("help %s", command) << QStringList{"help", command} << file;
        }
        // -h wins although set has a device but no field here, a line that would be refused
        // without it.
        QTest::newRow("-h after options") << QStringList{"--json", "set", "10.66.0.11", "-h"} << "set.txt";
        QTest::newRow("man page") << QStringList{"--man-page"} << "tarvexctl.1";
    }
    void textsAsWritten()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, file);
        QFile f(QStringLiteral(TARVEX_HELP_DIR "/") + file);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        // Only the placeholder differs between the stored file and the output; spaces and line
        // ends must match exactly, including the end of the file.
        const QString expected = QString::fromUtf8(f.readAll()).replace(QStringLiteral("@VERSION@"),
                                                                          QStringLiteral(TARVEX_VERSION));
        QCOMPARE(printed(words), expected);
    }

    void completionWords_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        const QString common = QStringLiteral("-h --help --json --settings-dir --traffic-log --user --password-file");
        const QString search = QStringLiteral(" --interface --timeout");
        // Before a command is named, --user, --password-file and --traffic-log are left out; they
        // are offered once a command is there.
        QTest::newRow("no command")
            << "" << "search info set restart io image upload apply list --help --version --json --settings-dir";
        // These five have no options of their own, so their list ends after the search options.
        for (const char *command : {"search", "info", "restart", "upload", "apply"})
            QTest::newRow(command) << command << common + search;
        QTest::newRow("set") << "set"
                             << common + search
                                    + " --save --new-password-file name= dhcp= ip= gateway= mask= http-port= upnp-port= id= "
                                      "id-type= user= password";
        QTest::newRow("io") << "io"
                            << common + search + " --duty --freq --interval status out all pwm config watch on off invert";
        QTest::newRow("image") << "image" << common + " -o --output";
        QTest::newRow("list") << "list" << common + " --format --dry-run export import json csv";
        // An unknown command gives no words and no error: the output is just the line end.
        QTest::newRow("unknown command") << "blink" << "";
    }
    void completionWords()
    {
        QFETCH(QString, command);
        QFETCH(QString, expected);
        QStringList words{QStringLiteral("--completion-words")};
        if (!command.isEmpty())
            words << command;
        QCOMPARE(printed(words), expected + QLatin1Char('\n'));
    }

    // Each value the script completes itself, after the option it follows:
    // the options of one arm of its case, by what the arm offers.
    void completionScriptKnowsTheOptions()
    {
        QFile f(QStringLiteral(TARVEX_COMPLETION_SCRIPT));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString script = QString::fromUtf8(f.readAll());
        QMap<QString, QString> offered; // option spelling -> what its arm offers
        // Matches an arm such as "-o|--output)" only when the next line fills COMPREPLY from
        // compgen with -f, -d or a quoted -W list. An arm laid out differently is not collected,
        // so the script's layout matters here.
        const QRegularExpression arm(QStringLiteral("^ +([-a-z|]+)\\)\n +COMPREPLY=\\(\\$\\(compgen (-f|-d|-W \"[^\"]*\")"),
                                     QRegularExpression::MultilineOption);
        for (auto m = arm.globalMatch(script); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            for (const QString &spelling : match.captured(1).split(QLatin1Char('|')))
                offered.insert(spelling, match.captured(2));
        }
        // value() gives an empty string for a missing key, so an arm that was not found fails
        // these checks too.
        QCOMPARE(offered.value(QStringLiteral("--settings-dir")), QStringLiteral("-d"));
        QVERIFY(offered.value(QStringLiteral("--interface")).contains(QLatin1String("/sys/class/net")));
        QCOMPARE(offered.value(QStringLiteral("--format")), QStringLiteral("-W \"json csv\""));
        for (auto it = offered.cbegin(); it != offered.cend(); ++it) {
            // The table holds names without dashes: "--format" is looked up as "format", "-o" as
            // "o".
            const CtlSyntax::Option *o = CtlSyntax::option(it.key().mid(it.key().startsWith(QLatin1String("--")) ? 2 : 1));
            QVERIFY2(o && o->valueName, qPrintable(it.key()));
            // All spellings of an option must sit in arms offering the same thing. Dropping the
            // short form from an arm fails here, with the missing name as the message.
            for (const QString &n : o->names)
                QVERIFY2(offered.value((n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n) == it.value(),
                         qPrintable(n));
        }
        // Every option that takes a file or a folder has it completed.
        for (const CtlSyntax::Option &o : CtlSyntax::options()) {
            // Options that take no value have a null valueName, which is turned into an empty text
            // before the comparison.
            const QString value = QString::fromLatin1(o.valueName ? o.valueName : "");
            const QString spelling = QStringLiteral("--") + o.key();
            if (value == QLatin1String("FILE"))
                QVERIFY2(offered.value(spelling) == QLatin1String("-f"), qPrintable(spelling));
            if (value == QLatin1String("DIR"))
                QVERIFY2(offered.value(spelling) == QLatin1String("-d"), qPrintable(spelling));
        }
        // The words of --format are the list command's own.
        const CtlSyntax::Subcommand *list = CtlSyntax::subcommand(QStringLiteral("list"));
        QVERIFY(list);
        QVERIFY(list->words.contains(QStringLiteral("json")) && list->words.contains(QStringLiteral("csv")));

        // Paths after the commands whose synopsis names a file or folder.
        const QRegularExpression pathCommand(QStringLiteral("\\[ \"\\$sub\" = ([a-z]+) \\]"));
        QStringList completed;
        for (auto m = pathCommand.globalMatch(script); m.hasNext();)
            completed << m.next().captured(1);
        QStringList expected;
        for (const CtlSyntax::Subcommand &s : CtlSyntax::subcommands()) {
            const QString synopsis = QString::fromLatin1(s.synopsis);
            if (synopsis.contains(QLatin1String("FILE")) || synopsis.contains(QLatin1String("FOLDER"))
                || synopsis.contains(QLatin1String(".json")))
                expected << QString::fromLatin1(s.name);
        }
        // The lists are compared in order, so the script must name these commands in the order of
        // CtlSyntax::subcommands(), each once.
        QCOMPARE(completed, expected);
    }
};

QTEST_GUILESS_MAIN(TestCtlHelp)
#include "tst_ctlhelp.moc"
