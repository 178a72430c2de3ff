// The settings folder rule: beside the program, the user's folder, or the
// one named on the command line, and what is made and copied on the way.

#include <QtTest>

#include "TestFiles.h"

#include "settings/SettingsFolder.h"

#include <QSet>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

Q_DECLARE_METATYPE(SettingsFolderChoice::Kind)

namespace {

using Kind = SettingsFolderChoice::Kind;

// Makes folder read-only for this process for real: chmod for a user; for
// root, whom chmod does not stop, a read-only bind mount in a mount
// namespace of this process alone. False when neither can be had.
bool makeReallyReadOnly(const QString &folder)
{
    if (::geteuid() != 0)
        return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    static bool privateNamespace = ::unshare(CLONE_NEWNS) == 0
        && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!privateNamespace)
        return false;
    const QByteArray path = QFile::encodeName(folder);
    return ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0
        && ::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

} // namespace

class TestSettingsFolder : public QObject
{
    Q_OBJECT

private slots:
    // Each row: the program's folder (writable or not, the install's bin
    // folder or not) with some files, the user's folder with some files,
    // maybe a folder named on the command line.
    void rule_data()
    {
        QTest::addColumn<bool>("programWritable");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QStringList>("programFiles");
        QTest::addColumn<QStringList>("userFiles");
        QTest::addColumn<QString>("explicitFolder"); // below the test's folder
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QStringList>("copied");

        const QStringList none;
        const QStringList ini{QStringLiteral("program.ini")};
        const QStringList both{QStringLiteral("program.ini"), QStringLiteral("lang.txt")};
        QTest::newRow("writable, empty: portable") << true << false << none << none << QString() << Kind::Portable << none;
        QTest::newRow("writable, holds files: portable")
            << true << false << both << none << QString() << Kind::Portable << none;
        QTest::newRow("read-only, empty: user folder, made")
            << false << false << none << none << QString() << Kind::User << none;
        QTest::newRow("read-only, holds files: copied into the user folder")
            << false << false << both << none << QString() << Kind::User << both;
        QTest::newRow("read-only, user folder has a program.ini: only lang.txt copied")
            << false << false << both << ini << QString() << Kind::User << QStringList{QStringLiteral("lang.txt")};
        QTest::newRow("installed bin folder writable by root, empty: user folder")
            << true << true << none << none << QString() << Kind::User << none;
        QTest::newRow("installed bin folder that holds a program.ini: portable")
            << true << true << ini << none << QString() << Kind::Portable << none;
        QTest::newRow("named folder, missing: made")
            << true << false << both << none << QStringLiteral("named/deeper") << Kind::Explicit << none;
        QTest::newRow("named folder beside a read-only program: no copy")
            << false << false << both << none << QStringLiteral("named") << Kind::Explicit << none;
    }

    void rule()
    {
        QFETCH(bool, programWritable);
        QFETCH(bool, installed);
        QFETCH(QStringList, programFiles);
        QFETCH(QStringList, userFiles);
        QFETCH(QString, explicitFolder);
        QFETCH(Kind, kind);
        QFETCH(QStringList, copied);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(QStringLiteral("bin"));
        const QString user = dir.filePath(QStringLiteral("config/tarvex"));
        QVERIFY(QDir().mkpath(program));
        for (const QString &name : programFiles)
            WriteTestFile(QDir(program).filePath(name), "beside the program: " + name.toUtf8());
        for (const QString &name : userFiles)
            WriteTestFile(QDir(user).filePath(name), "the user's own: " + name.toUtf8());

        int writableAsked = 0;
        const SettingsFolder rule(program, user, installed ? program : dir.filePath(QStringLiteral("usr/bin")),
                                  [&](const QString &folder) {
                                      ++writableAsked;
                                      return folder == program ? programWritable : true;
                                  });
        const QString named = explicitFolder.isEmpty() ? QString() : dir.filePath(explicitFolder);
        const SettingsFolderChoice choice = rule.prepare(named);

        QVERIFY2(choice.ok(), qPrintable(choice.error));
        QVERIFY(choice.warning.isEmpty());
        QCOMPARE(choice.kind, kind);
        const QString expected = kind == Kind::Portable ? program : kind == Kind::User ? user : named;
        QCOMPARE(choice.folder, QDir::cleanPath(expected));
        QVERIFY(QFileInfo(choice.folder).isDir());
        QCOMPARE(QSet<QString>(choice.startingFiles.begin(), choice.startingFiles.end()),
                 QSet<QString>(copied.begin(), copied.end()));
        // A named folder is taken as it is, without asking about the program's.
        if (kind == Kind::Explicit)
            QCOMPARE(writableAsked, 0);
        // Only the user folder is made, and only when it is the one used.
        if (kind != Kind::User && userFiles.isEmpty())
            QVERIFY(!QFileInfo::exists(user));

        for (const QString &name : SettingsFolder::settingsFiles()) {
            const QString target = QDir(choice.folder).filePath(name);
            if (copied.contains(name)) {
                QCOMPARE(ReadTestFile(target), "beside the program: " + name.toUtf8());
                QVERIFY(QFileInfo(target).permissions() & QFileDevice::WriteOwner);
            } else if (kind == Kind::User && userFiles.contains(name)) {
                QCOMPARE(ReadTestFile(target), "the user's own: " + name.toUtf8());
            } else if (kind == Kind::User || kind == Kind::Explicit) {
                QVERIFY2(!QFileInfo::exists(target), qPrintable(target));
            }
        }
        // The program's folder is never written when it is not the one used.
        if (kind != Kind::Portable)
            QCOMPARE(QDir(program).entryList(QDir::Files).size(), programFiles.size());
    }

    // The starting content is copied once: the user's later changes stay.
    void startingContentCopiedOnce()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(QStringLiteral("bin"));
        const QString user = dir.filePath(QStringLiteral("user"));
        WriteTestFile(QDir(program).filePath(QStringLiteral("program.ini")), "[System]\r\nLanguage=1\r\n");
        const SettingsFolder rule(program, user, QString(), [](const QString &) { return false; });
        QVERIFY(rule.prepare().ok());
        const QString copy = QDir(user).filePath(QStringLiteral("program.ini"));
        QCOMPARE(ReadTestFile(copy), QByteArray("[System]\r\nLanguage=1\r\n"));
        WriteTestFile(copy, "[System]\r\nLanguage=0\r\n");
        const SettingsFolderChoice again = rule.prepare();
        QVERIFY(again.ok());
        QVERIFY(again.startingFiles.isEmpty());
        QCOMPARE(ReadTestFile(copy), QByteArray("[System]\r\nLanguage=0\r\n"));
    }

    // A folder that cannot be had is an error that names it; no folder is
    // handed out then.
    void unusableFolder_data()
    {
        QTest::addColumn<QString>("named");   // below the test's folder; empty: the user folder is the one
        QTest::addColumn<QString>("message");
        QTest::newRow("named folder below a file") << QStringLiteral("file/sub") << QStringLiteral("could not be created");
        QTest::newRow("named folder is a file") << QStringLiteral("file") << QStringLiteral("is a file");
        QTest::newRow("user folder below a file") << QString() << QStringLiteral("could not be created");
    }

    void unusableFolder()
    {
        QFETCH(QString, named);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteTestFile(dir.filePath(QStringLiteral("file")), "x");
        const QString program = dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(program));
        const SettingsFolder rule(program, dir.filePath(QStringLiteral("file/tarvex")), QString(),
                                  [](const QString &) { return false; });
        const SettingsFolderChoice choice = rule.prepare(named.isEmpty() ? QString() : dir.filePath(named));
        QVERIFY(!choice.ok());
        QVERIFY(choice.folder.isEmpty());
        QVERIFY2(choice.error.contains(message), qPrintable(choice.error));
        QVERIFY2(choice.error.contains(dir.filePath(named.isEmpty() ? QStringLiteral("file/tarvex") : named)),
                 qPrintable(choice.error));
    }

    // The real check, on a folder that really refuses writes.
    void realReadOnlyFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(QStringLiteral("bin"));
        WriteTestFile(QDir(program).filePath(QStringLiteral("program.ini")), "[System]\r\nLanguage=1\r\n");
        const QString user = dir.filePath(QStringLiteral("config/tarvex"));
        const SettingsFolder rule(program, user);
        QCOMPARE(rule.decide().kind, Kind::Portable);

        if (!makeReallyReadOnly(program))
            QSKIP("No way to make a folder read-only here (root without a private mount namespace)");
        QFile probe(QDir(program).filePath(QStringLiteral("probe")));
        QVERIFY2(!probe.open(QIODevice::WriteOnly), "the folder still takes new files");
        const SettingsFolderChoice choice = rule.prepare();
        QVERIFY2(choice.ok(), qPrintable(choice.error));
        QCOMPARE(choice.kind, Kind::User);
        QCOMPARE(choice.folder, user);
        QCOMPARE(ReadTestFile(QDir(user).filePath(QStringLiteral("program.ini"))),
                 QByteArray("[System]\r\nLanguage=1\r\n"));
        // Writable again, so that the temporary folder goes.
        if (::geteuid() != 0)
            QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        else
            QCOMPARE(::umount2(QFile::encodeName(program).constData(), 0), 0);
    }

    // Both programs share $XDG_CONFIG_HOME/tarvex.
    void userFolderFollowsXdg()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        const QByteArray old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
        const QString folder = SettingsFolder::defaultUserFolder();
        if (wasSet)
            qputenv("XDG_CONFIG_HOME", old);
        else
            qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(folder, dir.filePath(QStringLiteral("tarvex")));
    }
};

QTEST_GUILESS_MAIN(TestSettingsFolder)
#include "tst_settingsfolder.moc"
