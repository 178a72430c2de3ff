#include "windows/ProgramVersion.h"

#include "session/ProgramTexts.h"

#ifndef TARVEX_VERSION
#define TARVEX_VERSION ""
#endif

QString fileVersionText()
{
    // Set by the build from the project version.
    return QStringLiteral(TARVEX_VERSION);
}

QString programTitle()
{
    return langText(QStringLiteral("lang_Wel_Title")) + QStringLiteral(" V") + fileVersionText();
}
