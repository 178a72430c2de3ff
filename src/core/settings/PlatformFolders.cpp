#include "settings/PlatformFolders.h"

#include <QFileInfo>
#include <QStandardPaths>

QString PlatformFolders::userConfigRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString PlatformFolders::installedProgramFolder(const QString &, const QString &configuredBinFolder)
{
    return configuredBinFolder;
}

bool PlatformFolders::takesNewFiles(const QString &folder)
{
    // access(2) underneath: a read-only mount says no even to root.
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}
