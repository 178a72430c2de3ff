// Where the settings live on Windows: beside an unpacked program whose
// folder takes files, else %APPDATA%\tarvex; a folder named on the command
// line wins. Each row builds the rule as both programs do.

#include <QtTest>

#include "settings/PlatformFolders.h"
#include "settings/SettingsFolder.h"

#include <QTemporaryDir>

Q_DECLARE_METATYPE(SettingsFolderChoice::Kind)

namespace {

using Kind = SettingsFolderChoice::Kind;

// A folder in which nobody may create a file, root under Wine included,
// whom neither the read-only attribute nor the mode bits stop: the
// kernel's own /proc, through Wine's drive for the root folder.
const char *const FolderWithoutRights = "Z:/proc";

QString appData()
{
    return QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace

class TestSettingsFolderWin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!appData().isEmpty(), "Wine sets APPDATA");
        QVERIFY(m_tmp.isValid());
        const QString programFiles = QDir::fromNativeSeparators(qEnvironmentVariable("ProgramFiles"));
        QVERIFY2(!programFiles.isEmpty(), "Wine sets ProgramFiles");
        m_installed = std::make_unique<QTemporaryDir>(programFiles + QStringLiteral("/TarvexTest-XXXXXX"));
        QVERIFY(m_installed->isValid());
    }

    void takesNewFiles_data()
    {
        QTest::addColumn<QString>("folder"); // "tmp": the test's own folder
        QTest::addColumn<bool>("takes");
        QTest::newRow("a folder of the user's") << "tmp" << true;
        QTest::newRow("a folder without the rights") << FolderWithoutRights << false;
        QTest::newRow("a missing folder") << "tmp/missing" << false;
        QTest::newRow("a file") << "tmp/file.txt" << false;
    }

    void takesNewFiles()
    {
        QFETCH(QString, folder);
        QFETCH(bool, takes);
        folder.replace(QLatin1String("tmp"), m_tmp.path());
        QFile file(m_tmp.filePath(QStringLiteral("file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QStringList before = entries(m_tmp.path());
        QCOMPARE(PlatformFolders::takesNewFiles(folder), takes);
        // The try leaves nothing behind.
        QCOMPARE(entries(m_tmp.path()), before);
    }

    void rule_data()
    {
        QTest::addColumn<QString>("program"); // "tmp", "installed" or another folder
        QTest::addColumn<QString>("named");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("folder"); // "program", "appdata" or "named"
        QTest::newRow("unpacked zip in the user's folder: beside it")
            << "tmp" << QString() << Kind::Portable << "program";
        QTest::newRow("unpacked where the user may not write: APPDATA")
            << FolderWithoutRights << QString() << Kind::User << "appdata";
        QTest::newRow("installed in Program Files, writable under Wine: APPDATA")
            << "installed" << QString() << Kind::User << "appdata";
        QTest::newRow("named folder beside an unpacked zip")
            << "tmp" << "named" << Kind::Explicit << "named";
        QTest::newRow("named folder beside an installed program")
            << "installed" << "named" << Kind::Explicit << "named";
    }

    void rule()
    {
        QFETCH(QString, program);
        QFETCH(QString, named);
        QFETCH(Kind, kind);
        QFETCH(QString, folder);
        if (program == QLatin1String("tmp"))
            program = m_tmp.path();
        else if (program == QLatin1String("installed"))
            program = m_installed->path();
        const QString namedFolder = named.isEmpty() ? QString() : m_tmp.filePath(named);
        // As main() and tarvexctl build it.
        const SettingsFolder rule(program, SettingsFolder::defaultUserFolder(),
                                  PlatformFolders::installedProgramFolder(program, QString()));
        const SettingsFolderChoice choice = rule.decide(namedFolder);
        QCOMPARE(choice.kind, kind);
        const QString expected = folder == QLatin1String("program") ? QDir::cleanPath(program)
                                 : folder == QLatin1String("named") ? QDir::cleanPath(namedFolder)
                                                                    : appData() + QStringLiteral("/tarvex");
        QCOMPARE(choice.folder.toLower(), expected.toLower());
    }

    // The user's folder is the roaming one, Qt's configuration folder
    // being the local one on Windows.
    void userFolderIsRoaming()
    {
        const QString folder = SettingsFolder::defaultUserFolder();
        QVERIFY2(folder.endsWith(QLatin1String("/AppData/Roaming/tarvex"), Qt::CaseInsensitive), qPrintable(folder));
    }

private:
    QTemporaryDir m_tmp;
    std::unique_ptr<QTemporaryDir> m_installed;
};

QTEST_GUILESS_MAIN(TestSettingsFolderWin)
#include "tst_settingsfolderwin.moc"
