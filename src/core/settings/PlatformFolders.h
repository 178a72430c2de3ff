#pragma once
// The platform's part of where the settings live: the folder the user's
// configuration goes under, and the folder an install puts the programs
// in. One implementation per platform.

#include <QString>

class PlatformFolders
{
public:
    // Linux: $XDG_CONFIG_HOME (Qt's GenericConfigLocation). Windows:
    // %APPDATA%, the user's roaming application data.
    static QString userConfigRoot();
    // The install's program folder, which holds no settings unless some
    // were put there, or an empty string. Linux: the configured bin folder.
    // Windows: the program's folder when it lies in Program Files.
    static QString installedProgramFolder(const QString &programFolder, const QString &configuredBinFolder);
    // Whether this user may create files in folder (false when it is no
    // folder). Linux: access(2). Windows: a file made and removed there.
    static bool takesNewFiles(const QString &folder);
};
