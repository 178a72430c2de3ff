/*
 * Turns a line without words into a SearchCommand, and any other into a null pointer.
 */
#include "SearchArguments.h"

#include "CtlArguments.h"
#include "SearchCommand.h"

std::unique_ptr<Command> parseSearchArguments(CtlArguments &arguments)
{
    if (!arguments.hasWordCount(0))
        return nullptr;
    return std::make_unique<SearchCommand>(arguments.context());
}
