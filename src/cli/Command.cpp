/*
 * Lets a command end with one result: whichever comes first, an interrupt or its own, is emitted.
 */
#include "Command.h"

#include "CtlContext.h"

void Command::interrupt()
{
    fail(ExitCode::LocalError, text("lang_Cli_Interrupted"));
}

void Command::finish(const CommandResult &result)
{
    if (m_finished)
        return;
    // Set before the emit, so a slot that leads back here finds the command already finished.
    m_finished = true;
    emit finished(result);
}

QString Command::text(const char *key) const
{
    return m_context.texts().text(key);
}
