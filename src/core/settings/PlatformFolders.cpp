#include "settings/PlatformFolders.h"

#include <QStandardPaths>

QString PlatformFolders::userConfigRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString PlatformFolders::installedProgramFolder(const QString &, const QString &configuredBinFolder)
{
    return configuredBinFolder;
}
