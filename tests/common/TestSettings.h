#pragma once
// English texts and the settings file in a folder of the test's own, opened
// as the program opens them, for a main window built in a test, an
// end-to-end client or a benchmark. One session at a time, as in the program.

#include "session/ProgramSession.h"
#include "session/ProgramTexts.h"

#include <QString>

#include <memory>

inline std::unique_ptr<ProgramSession> &testSessionSlot()
{
    static std::unique_ptr<ProgramSession> session;
    return session;
}

inline ProgramSession &testSession()
{
    return *testSessionSlot();
}

inline void OpenTestSettings(const QString &Folder)
{
    std::unique_ptr<ProgramSession> &session = testSessionSlot();
    session.reset();
    session = std::make_unique<ProgramSession>(Folder, QStringLiteral("en_US"));
    session->openSettings();
    session->setChinese(false);
}

inline void CloseTestSettings()
{
    if (std::unique_ptr<ProgramSession> &session = testSessionSlot()) {
        session->closeSettings();
        session.reset();
    }
}
