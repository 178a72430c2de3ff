/*
 * Turns the words and options after io into an IoCommand: the device comes first, then
 * parseIoRequest judges the rest, and a refusal becomes the usage error.
 */
#include "IoArguments.h"

#include "CtlArguments.h"
#include "IoRequestParser.h"

namespace {

std::optional<QString> optionValue(const CtlArguments &arguments, const QString &option)
{
    // An option left out stays apart from one given with an empty value.
    if (!arguments.isSet(option))
        return std::nullopt;
    return arguments.value(option);
}

} // namespace

std::unique_ptr<Command> parseIoArguments(CtlArguments &arguments)
{
    const std::optional<DeviceTarget> target = arguments.device();
    if (!target)
        return nullptr;
    IoOptionValues values;
    values.duty = optionValue(arguments, QStringLiteral("duty"));
    values.frequency = optionValue(arguments, QStringLiteral("freq"));
    values.interval = optionValue(arguments, QStringLiteral("interval"));
    QString error;
    // mid(1) drops the DEVICE word, so the action comes first.
    const std::optional<IoRequest> request = parseIoRequest(arguments.words().mid(1), values, &error);
    if (!request)
        return arguments.usage(error);
    return std::make_unique<IoCommand>(arguments.context(), *target, *request);
}
