/*
 * Picks the folder the settings files live in and gets it ready. decide() only looks: a folder
 * named by the caller wins, then the program folder if it qualifies, else the user's folder
 * together with the files to start it with. prepare() calls decide() and acts on the answer by
 * creating the folder and copying those files. Without a usable folder it clears the path and sets
 * error; a failed copy sets only warning.
 */
#include "settings/SettingsFolder.h"

#include "settings/PlatformFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Gives each path one spelling, since decide() compares folders as strings: /opt/app/../app/ and
// /opt/app come out equal. Symbolic links are not resolved.
QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

// Both programs share one folder, so it is not named after either program.
const char *const UserFolderName = "tarvex";

} // namespace

// An empty installedFolder must stay empty, because decide() reads that as no installed folder;
// cleanAbsolute() would turn it into the current directory.
SettingsFolder::SettingsFolder(QString programFolder, QString userFolder, QString installedFolder,
                               WritableCheck writable)
    : m_programFolder(cleanAbsolute(programFolder)), m_userFolder(cleanAbsolute(userFolder)),
      m_installedFolder(installedFolder.isEmpty() ? QString() : cleanAbsolute(installedFolder)),
      m_writable(std::move(writable))
{
}

// These names decide both whether a folder holds settings and which files are copied to the user's
// folder, so a new name here changes both.
const QStringList &SettingsFolder::settingsFiles()
{
    static const QStringList files = {QStringLiteral("program.ini"), QStringLiteral("lang.txt")};
    return files;
}

QString SettingsFolder::defaultUserFolder()
{
    return QDir(PlatformFolders::userConfigRoot())
        .filePath(QString::fromLatin1(UserFolderName));
}

bool SettingsFolder::isWritableFolder(const QString &folder)
{
    return PlatformFolders::takesNewFiles(folder);
}

bool SettingsFolder::holdsSettings(const QString &folder) const
{
    const QDir dir(folder);
    for (const QString &name : settingsFiles()) {
        if (QFileInfo::exists(dir.filePath(name)))
            return true;
    }
    return false;
}

SettingsFolderChoice SettingsFolder::decide(const QString &explicitFolder) const
{
    SettingsFolderChoice choice;
    if (!explicitFolder.isEmpty()) {
        choice.kind = SettingsFolderChoice::Kind::Explicit;
        // startingFiles stays empty on this path, so prepare() creates the folder if needed but
        // copies nothing into it.
        choice.folder = cleanAbsolute(explicitFolder);
        return choice;
    }
    const bool installed = !m_installedFolder.isEmpty() && m_programFolder == m_installedFolder;
    const bool holds = holdsSettings(m_programFolder);
    // An installed copy runs portable only if a settings file already lies beside it; any other
    // copy just needs a folder it can write to.
    if (m_writable(m_programFolder) && (holds || !installed)) {
        choice.kind = SettingsFolderChoice::Kind::Portable;
        choice.folder = m_programFolder;
        return choice;
    }
    choice.kind = SettingsFolderChoice::Kind::User;
    choice.folder = m_userFolder;
    const QDir program(m_programFolder);
    const QDir user(m_userFolder);
    // Each file is judged by itself: a user folder with program.ini but no lang.txt is given only
    // lang.txt, and files the user already has are not listed.
    for (const QString &name : settingsFiles()) {
        if (QFileInfo::exists(program.filePath(name)) && !QFileInfo::exists(user.filePath(name)))
            choice.startingFiles << name;
    }
    return choice;
}

SettingsFolderChoice SettingsFolder::prepare(const QString &explicitFolder) const
{
    SettingsFolderChoice choice = decide(explicitFolder);
    // decide() has already found this folder writable and the files are used where they lie, so
    // there is nothing to create or copy.
    if (choice.kind == SettingsFolderChoice::Kind::Portable)
        return choice;
    const QFileInfo info(choice.folder);
    if (info.exists() && !info.isDir()) {
        choice.error = QStringLiteral("the settings folder %1 is a file, not a folder").arg(choice.folder);
        choice.folder.clear();
        return choice;
    }
    // mkpath() also succeeds when the folder already exists, so later starts pass through here as
    // well.
    if (!QDir().mkpath(choice.folder)) {
        choice.error = QStringLiteral("the settings folder %1 could not be created").arg(choice.folder);
        choice.folder.clear();
        return choice;
    }
    const QDir program(m_programFolder);
    const QDir target(choice.folder);
    QStringList failed;
    for (const QString &name : std::as_const(choice.startingFiles)) {
        const QString to = target.filePath(name);
        // QFile::copy() does not overwrite: a file that appeared after decide() looked keeps its
        // content and is listed as failed.
        if (!QFile::copy(program.filePath(name), to)) {
            failed << name;
            continue;
        }
        // The copy of a read-only original must still take the user's changes.
        QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ReadOther);
    }
    if (!failed.isEmpty())
        choice.warning = QStringLiteral("%1 could not be copied from %2 to %3")
                             .arg(failed.join(QStringLiteral(", ")), m_programFolder, choice.folder);
    return choice;
}
