// What tarvexctl prints for help, its manual page and the words of its bash
// completion, byte for byte as the files in help/ hold them.

#include "FakeSocketFactory.h"

#include "CtlCommandLine.h"
#include "CtlContext.h"

#include <QFile>
#include <QtTest>

class TestCtlHelp : public QObject
{
    Q_OBJECT

private:
    static QString printed(const QStringList &words)
    {
        FakeSocketFactory sockets;
        CtlContext context(sockets);
        const CtlCommandLine::Outcome out =
            CtlCommandLine::parse(QStringList{QStringLiteral("tarvexctl")} + words, context, QProcessEnvironment());
        if (out.command || !out.usageError.isEmpty())
            return QStringLiteral("not printed: ") + out.usageError;
        return out.print;
    }

private slots:
    void initTestCase() { QCoreApplication::setApplicationVersion(QStringLiteral(TARVEX_VERSION)); }

    void textsAsWritten_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("file"); // in help/
        QTest::newRow("--help") << QStringList{"--help"} << "tarvexctl.txt";
        QTest::newRow("-h") << QStringList{"-h"} << "tarvexctl.txt";
        QTest::newRow("help") << QStringList{"help"} << "tarvexctl.txt";
        QTest::newRow("help of no command") << QStringList{"help", "blink"} << "tarvexctl.txt";
        for (const char *command : {"search", "info", "set", "restart", "io", "image", "upload", "apply", "list"}) {
            const QString file = QString::fromLatin1(command) + QStringLiteral(".txt");
            QTest::addRow("%s --help", command) << QStringList{command, "--help"} << file;
            QTest::addRow("help %s", command) << QStringList{"help", command} << file;
        }
        QTest::newRow("-h after options") << QStringList{"--json", "set", "10.66.0.11", "-h"} << "set.txt";
        QTest::newRow("man page") << QStringList{"--man-page"} << "tarvexctl.1";
    }
    void textsAsWritten()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, file);
        QFile f(QStringLiteral(TARVEX_HELP_DIR "/") + file);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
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
        QTest::newRow("no command")
            << "" << "search info set restart io image upload apply list --help --version --json --settings-dir";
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
};

QTEST_GUILESS_MAIN(TestCtlHelp)
#include "tst_ctlhelp.moc"
