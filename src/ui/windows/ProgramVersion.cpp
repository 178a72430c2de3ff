#include "windows/ProgramVersion.h"

#include "session/ProgramTexts.h"

QString programTitle()
{
    return langText(QStringLiteral("lang_Wel_Title")) + QStringLiteral(" V") + fileVersionText();
}
