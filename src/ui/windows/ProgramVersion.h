#pragma once
// Version of the running program: major.minor.release.build.

#include <QString>

// The build's project version; on Windows the file version that the
// program's version resource holds.
QString fileVersionText();

// Caption of the welcome and main windows: title, " V", version.
QString programTitle();
