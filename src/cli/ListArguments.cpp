/*
 * Turns the two words of list, an action and a file, into an export or import command.
 * parseListArguments picks the action, and the helper for it refuses the option that belongs to
 * the other one before building the command. Nothing is read or written here; that happens when
 * the command starts.
 */
#include "ListArguments.h"

#include "CtlArguments.h"
#include "ListCommands.h"

namespace {

std::unique_ptr<Command> exportArguments(CtlArguments &arguments, const QString &file)
{
    if (arguments.isSet(QStringLiteral("dry-run")))
        return arguments.usage(QStringLiteral("--dry-run is an option of list import (see tarvexctl list --help)"));
    // Left empty without --format, so that the export command can decide by the file's extension.
    // The value is lowercased first, so CSV is taken like csv.
    std::optional<DeviceListFormat> format;
    if (arguments.isSet(QStringLiteral("format"))) {
        const QString f = arguments.value(QStringLiteral("format")).toLower();
        if (f == QLatin1String("json"))
            format = DeviceListFormat::Json;
        else if (f == QLatin1String("csv"))
            format = DeviceListFormat::Csv;
        else
            return arguments.usage(QStringLiteral("--format takes json or csv"));
    }
    return std::make_unique<ListExportCommand>(arguments.context(), file, format);
}

std::unique_ptr<Command> importArguments(CtlArguments &arguments, const QString &file)
{
    if (arguments.isSet(QStringLiteral("format")))
        return arguments.usage(
            QStringLiteral("--format is an option of list export; import tells the format from the file"));
    return std::make_unique<ListImportCommand>(arguments.context(), file, arguments.isSet(QStringLiteral("dry-run")));
}

} // namespace

std::unique_ptr<Command> parseListArguments(CtlArguments &arguments)
{
    // The helpers rely on this check: both words are present once it has passed.
    if (!arguments.hasWordCount(2))
        return nullptr;
    const QString action = arguments.words().value(0);
    const QString file = arguments.words().value(1);
    if (action == QLatin1String("export"))
        return exportArguments(arguments, file);
    if (action == QLatin1String("import"))
        return importArguments(arguments, file);
    return arguments.synopsisError();
}
