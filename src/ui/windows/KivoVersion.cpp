#include "windows/KivoVersion.h"

#ifndef TARVEX_VERSION
#define TARVEX_VERSION ""
#endif

QString FileVersionText()
{
    // Set by the build from the project version.
    return QStringLiteral(TARVEX_VERSION);
}
