#include "settings/PlatformFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

QString PlatformFolders::userConfigRoot()
{
    const QString roaming = qEnvironmentVariable("APPDATA");
    if (!roaming.isEmpty())
        return QDir::fromNativeSeparators(roaming);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString PlatformFolders::installedProgramFolder(const QString &programFolder, const QString &)
{
    // An administrator may write to Program Files (and under Wine anyone
    // may): an installed copy still keeps its settings in the user's folder.
    const QString program = QDir::cleanPath(QDir::fromNativeSeparators(programFolder)) + QLatin1Char('/');
    for (const char *variable : {"ProgramW6432", "ProgramFiles"}) {
        const QString root = qEnvironmentVariable(variable);
        if (root.isEmpty())
            continue;
        const QString prefix = QDir::cleanPath(QDir::fromNativeSeparators(root)) + QLatin1Char('/');
        if (program.startsWith(prefix, Qt::CaseInsensitive))
            return QDir::cleanPath(QDir::fromNativeSeparators(programFolder));
    }
    return QString();
}

bool PlatformFolders::takesNewFiles(const QString &folder)
{
    // Qt looks at the read-only attribute alone, which a folder's rights do
    // not touch (Program Files has none): only a try tells.
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("tarvex-probe-XXXXXX")));
    return probe.open();
}
