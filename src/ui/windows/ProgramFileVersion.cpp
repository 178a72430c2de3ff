#include "windows/ProgramVersion.h"

#ifndef TARVEX_VERSION
#define TARVEX_VERSION ""
#endif

QString fileVersionText()
{
    // Set by the build from the project version.
    return QStringLiteral(TARVEX_VERSION);
}

QString fileVersionOf(const QString &)
{
    return QString();
}
