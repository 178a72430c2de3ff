#pragma once
// English texts and the settings file in a folder of the test's own, opened
// as the welcome window opens them, for a main window built in a test, an
// end-to-end client or a benchmark.

#include "session/ProgramTexts.h"
#include "session/ProgramSettings.h"

#include <QString>

inline void OpenTestSettings(const QString &Folder)
{
    createLangList(Folder, QStringLiteral("en_US"));
    openSettings(Folder);
    LangList->m_chinese = false;
}

inline void CloseTestSettings()
{
    closeSettings();
    freeLangList();
}
