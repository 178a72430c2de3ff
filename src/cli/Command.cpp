#include "Command.h"

#include "CtlContext.h"

void Command::interrupt()
{
    fail(ExitCode::LocalError, text("lang_Cli_Interrupted"));
}

void Command::finish(const CommandResult &result)
{
    if (FFinished)
        return;
    FFinished = true;
    emit finished(result);
}

QString Command::text(const char *key) const
{
    return FContext.texts().text(key);
}
