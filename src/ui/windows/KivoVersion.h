#pragma once
// Version of the running program: major.minor.release.build.

#include <QString>

QString FileVersionText();

// Caption of the welcome and main windows: title, " V", version.
QString ProgramTitle();
