#pragma once
// Version of the running program: major.minor.release.build.

#include <QString>

// The build's project version; on Windows the file version that the
// program's version resource holds.
QString fileVersionText();

// The file version in the version resource of the program file at path,
// or an empty text when it has none (on Linux, always).
QString fileVersionOf(const QString &path);

// Caption of the welcome and main windows: title, " V", version.
QString programTitle();
