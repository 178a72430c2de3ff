#pragma once
// Version of the running program: major.minor.release.build.

#include <QString>

QString FileVersionText();
