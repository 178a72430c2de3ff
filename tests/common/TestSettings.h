#pragma once
// English texts and the settings file in a folder of the test's own, opened
// as the welcome window opens them, for a main window built in a test, an
// end-to-end client or a benchmark.

#include "session/ProgramTexts.h"
#include "session/ProgramSettings.h"

#include <QString>

inline void OpenTestSettings(const QString &Folder)
{
    CreateLangList(Folder, QStringLiteral("en_US"));
    OpenSettings(Folder);
    LangList->LangBool = false;
}

inline void CloseTestSettings()
{
    CloseSettings();
    FreeLangList();
}
