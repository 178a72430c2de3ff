// tarvexctl finds --settings-dir before it parses the rest, since the
// folder's texts are the language of every message the parser gives.

#include <QtTest>

#include "CtlCommandLine.h"

// A row holds a whole argument list, program name first, and the folder that must come back.
// QCOMPARE takes a null and an empty QString as equal, so "no folder" may be either.
class TestSettingsArgument : public QObject
{
    Q_OBJECT

private slots:
    void found_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("folder");
        const QString ctl = QStringLiteral("tarvexctl");
        QTest::newRow("none") << QStringList{ctl, QStringLiteral("search")} << QString();
        QTest::newRow("separate value")
            << QStringList{ctl, QStringLiteral("--settings-dir"), QStringLiteral("/srv/a"), QStringLiteral("search")}
            << QStringLiteral("/srv/a");
        // The search goes past the command and its own argument, and takes a value joined with "="
        // as well as a separate one.
        QTest::newRow("after the command")
            << QStringList{ctl, QStringLiteral("info"), QStringLiteral("10.0.0.1"), QStringLiteral("--settings-dir=/srv/b")}
            << QStringLiteral("/srv/b");
        // One dash counts like two, in both the separate and the joined form.
        QTest::newRow("one dash") << QStringList{ctl, QStringLiteral("-settings-dir"), QStringLiteral("/srv/c")}
                                  << QStringLiteral("/srv/c");
        QTest::newRow("one dash, joined") << QStringList{ctl, QStringLiteral("-settings-dir=/srv/d")}
                                          << QStringLiteral("/srv/d");
        // The option is the last item, so no value follows and the result is empty.
        QTest::newRow("value missing") << QStringList{ctl, QStringLiteral("--settings-dir")} << QString();
        QTest::newRow("after --: an argument, not an option")
            << QStringList{ctl, QStringLiteral("image"), QStringLiteral("--"), QStringLiteral("--settings-dir=/x")}
            << QString();
        // This item begins with "--settings-dir", so a plain prefix match would wrongly take it.
        QTest::newRow("a longer option of another name")
            << QStringList{ctl, QStringLiteral("--settings-directory=/x")} << QString();
        QTest::newRow("program name alone") << QStringList{QStringLiteral("--settings-dir")} << QString();
    }

    void found()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);
        QCOMPARE(CtlCommandLine::settingsFolderArgument(arguments), folder);
    }
};

QTEST_GUILESS_MAIN(TestSettingsArgument)
#include "tst_settingsargument.moc"
