#pragma once
// Version of the running program: major.minor.release.build.

#include <QString>

QString fileVersionText();

// Caption of the welcome and main windows: title, " V", version.
QString programTitle();
