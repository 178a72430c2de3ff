#include "windows/KivoVersion.h"

#include "session/ProgramTexts.h"

#ifndef TARVEX_VERSION
#define TARVEX_VERSION ""
#endif

QString FileVersionText()
{
    // Set by the build from the project version.
    return QStringLiteral(TARVEX_VERSION);
}

QString ProgramTitle()
{
    return LangText(QStringLiteral("lang_Wel_Title")) + QStringLiteral(" V") + FileVersionText();
}
