#pragma once
// Where program.ini, lang.txt and the picture overrides (img/, About.jpg)
// live, for the window and for tarvexctl alike.
//
// A folder named on the command line wins; it is made when missing.
// Otherwise the program's own folder, when the program may write there: an
// unpacked, portable copy keeps its settings beside it, as it always did.
// An installed program (read-only folder, or the install's bin folder that
// holds no settings of its own, which root could write to) uses the user's
// folder under the XDG configuration directory instead: GenericConfigLocation
// plus "tarvex", shared by both programs. A program.ini or lang.txt beside an
// installed program is the starting content there, copied once.

#include <QString>
#include <QStringList>

#include <functional>

struct SettingsFolderChoice
{
    enum class Kind { Explicit, Portable, User };

    Kind kind = Kind::Portable;
    // Absolute path; empty when error is set.
    QString folder;
    // Files beside the program to copy into folder before first use.
    QStringList startingFiles;
    // Why no folder could be had, as one line for the user.
    QString error;
    // Something went wrong that does not stop the program (a copy failed).
    QString warning;

    bool ok() const { return error.isEmpty(); }
};

class SettingsFolder
{
public:
    using WritableCheck = std::function<bool(const QString &folder)>;

    // programFolder: where the program lies. userFolder: the folder in the
    // user's configuration directory. installedFolder: the bin folder the
    // install put the program in (empty: none). writable: whether a folder
    // takes new files (injectable, since chmod does not stop root).
    SettingsFolder(QString programFolder, QString userFolder, QString installedFolder = QString(),
                   WritableCheck writable = isWritableFolder);

    // The decision alone: nothing is created or copied.
    SettingsFolderChoice decide(const QString &explicitFolder = QString()) const;
    // decide(), then makes the folder and copies the starting files.
    SettingsFolderChoice prepare(const QString &explicitFolder = QString()) const;

    // GenericConfigLocation/tarvex.
    static QString defaultUserFolder();
    static bool isWritableFolder(const QString &folder);

    // The files that follow the settings folder.
    static const QStringList &settingsFiles();

private:
    bool holdsSettings(const QString &folder) const;

    QString m_programFolder;
    QString m_userFolder;
    QString m_installedFolder;
    WritableCheck m_writable;
};
