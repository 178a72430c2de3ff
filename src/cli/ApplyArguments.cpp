/*
 * Builds an ApplyCommand from its single word; a failed word count check gives null.
 */
#include "ApplyArguments.h"

#include "ApplyCommand.h"
#include "CtlArguments.h"

std::unique_ptr<Command> parseApplyArguments(CtlArguments &arguments)
{
    if (!arguments.hasWordCount(1))
        return nullptr;
    return std::make_unique<ApplyCommand>(arguments.context(), arguments.words().value(0));
}
