/*
 * Checks the words and options of the two web page commands and builds the command object, or
 * returns null with the error kept in the arguments.
 */
#include "ImageArguments.h"

#include "CtlArguments.h"
#include "ImageCommands.h"

std::unique_ptr<Command> parseImageArguments(CtlArguments &arguments)
{
    if (!arguments.hasWordCount(1))
        return nullptr;
    // The output file has no default, so its absence is a usage error.
    if (!arguments.isSet(QStringLiteral("output")))
        return arguments.usage(QStringLiteral("image needs -o FILE (see tarvexctl image --help)"));
    return std::make_unique<ImageCommand>(arguments.context(), arguments.words().value(0),
                                          arguments.value(QStringLiteral("output")));
}

std::unique_ptr<Command> parseUploadArguments(CtlArguments &arguments)
{
    if (!arguments.hasWordCount(2))
        return nullptr;
    // Resolved before the command is built, so a misspelt DEVICE ends here and no folder is read.
    const std::optional<DeviceTarget> target = arguments.device();
    if (!target)
        return nullptr;
    return std::make_unique<UploadCommand>(arguments.context(), *target, arguments.words().value(1));
}
