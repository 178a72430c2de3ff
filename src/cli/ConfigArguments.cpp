/*
 * Turns the words and options of info, restart and set into a ready command, or into a null
 * pointer after a usage error. The device word is resolved first; set then turns each further word
 * into a SettingChange and checks it, so a malformed value is reported before the command is
 * created. The first bad word ends the parsing.
 */
#include "ConfigArguments.h"

#include "ConfigCommands.h"
#include "CtlArguments.h"

namespace {

// The one word of info and restart.
std::optional<DeviceTarget> onlyDevice(CtlArguments &arguments)
{
    if (!arguments.hasWordCount(1))
        return std::nullopt;
    return arguments.device();
}

// The change a word of set asks for; nothing with the error kept.
std::optional<SettingChange> settingChange(CtlArguments &arguments, const QString &word)
{
    SettingChange c;
    if (word == QLatin1String("password")) {
        c.field = word;
        // The file option wins over the environment variable when both are present.
        if (arguments.isSet(QStringLiteral("new-password-file"))) {
            const std::optional<QString> password = arguments.passwordFrom(QStringLiteral("new-password-file"));
            if (!password)
                return std::nullopt;
            c.value = *password;
        } else if (arguments.environment().contains(QStringLiteral("TARVEX_NEW_PASSWORD"))) {
            c.value = arguments.environment().value(QStringLiteral("TARVEX_NEW_PASSWORD"));
        } else {
            arguments.usage(arguments.texts().text("lang_Cli_NewPasswordArgument"));
            return std::nullopt;
        }
    } else {
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        // Catches both a word without "=" (-1) and one with nothing before it (0). Only the first
        // "=" splits, so "name=a=b" sets the name to "a=b", and "name=" gives an empty value.
        if (eq <= 0) {
            arguments.usage(QStringLiteral("\"%1\" is not FIELD=VALUE (see tarvexctl set --help)").arg(word));
            return std::nullopt;
        }
        c.field = word.left(eq);
        c.value = word.mid(eq + 1);
        // A password written as password=VALUE is refused here; only the bare word is accepted,
        // with the value taken from the file or the environment.
        if (c.field == QLatin1String("password")) {
            arguments.usage(arguments.texts().text("lang_Cli_NewPasswordArgument"));
            return std::nullopt;
        }
    }
    const QString problem = checkSettingChange(c, arguments.texts());
    if (!problem.isEmpty()) {
        arguments.usage(problem);
        return std::nullopt;
    }
    return c;
}

} // namespace

std::unique_ptr<Command> parseInfoArguments(CtlArguments &arguments)
{
    const std::optional<DeviceTarget> target = onlyDevice(arguments);
    if (!target)
        return nullptr;
    return std::make_unique<InfoCommand>(arguments.context(), *target);
}

std::unique_ptr<Command> parseRestartArguments(CtlArguments &arguments)
{
    const std::optional<DeviceTarget> target = onlyDevice(arguments);
    if (!target)
        return nullptr;
    return std::make_unique<RestartCommand>(arguments.context(), *target);
}

std::unique_ptr<Command> parseSetArguments(CtlArguments &arguments)
{
    const std::optional<DeviceTarget> target = arguments.device();
    if (!target)
        return nullptr;
    QList<SettingChange> changes;
    // Word 0 is the device, so the changes start at word 1.
    for (const QString &word : arguments.words().mid(1)) {
        const std::optional<SettingChange> change = settingChange(arguments, word);
        if (!change)
            return nullptr;
        changes << *change;
    }
    const bool save = arguments.isSet(QStringLiteral("save"));
    // --save alone is a valid line: the device's own values are then written back and saved.
    if (changes.isEmpty() && !save)
        return arguments.usage(QStringLiteral("set needs at least one FIELD=VALUE (see tarvexctl set --help)"));
    return std::make_unique<SetCommand>(arguments.context(), *target, changes, save);
}
