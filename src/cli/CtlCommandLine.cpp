/*
 * Turns the raw arguments into an Outcome: a command to run, a text to print or one error line.
 * parse() refuses a password argument, lets Qt split the line, answers help and version, finds the
 * subcommand, rejects options it does not take, reads the shared options into the context and only
 * then calls the subcommand's own parser. The context must have loaded its folder before that,
 * because loadFolder() resets the user name and password that the options set here.
 */
#include "CtlCommandLine.h"

#include "CtlArguments.h"
#include "CtlContext.h"
#include "CtlHelp.h"
#include "CtlSyntax.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <optional>

namespace {

// Hidden: for the bash completion and the manual page.
const QString CompletionOption = QStringLiteral("completion-words");
const QString ManPageOption = QStringLiteral("man-page");

// Works on the raw arguments, before Qt parses them; mid(1) skips the program's own path.
// --password-file passes, since it neither equals --password nor starts with "--password=".
bool hasPasswordArgument(const QStringList &args)
{
    for (const QString &a : args.mid(1)) {
        if (a == QLatin1String("--password") || a.startsWith(QLatin1String("--password=")))
            return true;
    }
    return false;
}

void addOptions(QCommandLineParser &parser)
{
    for (const CtlSyntax::Option &o : CtlSyntax::options()) {
        QCommandLineOption option(o.names, QString::fromLatin1(o.description));
        // The value name is what makes Qt take the next word as the option's value. Without it
        // "--timeout 500 search" would leave 500 as the first word, and 500 would be looked up as
        // the command.
        if (o.valueName)
            option.setValueName(QString::fromLatin1(o.valueName));
        parser.addOption(option);
    }
    parser.addOption(QCommandLineOption(CompletionOption));
    parser.addOption(QCommandLineOption(ManPageOption));
    // Makes -json mean --json; by default Qt would read it as the four short options j, s, o and
    // n.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
}

// What the line asks to be printed instead of a command run, if anything.
std::optional<QString> printout(const QCommandLineParser &parser, const QStringList &words)
{
    // These answers come before any check of the command or its options, so "--version" prints
    // even beside an unknown command. The completion word may be missing: value(0) is then empty,
    // which asks for the top-level words.
    if (parser.isSet(CompletionOption))
        return CtlHelp::completionWords(words.value(0));
    if (parser.isSet(ManPageOption))
        return CtlHelp::manPage();
    if (parser.isSet(QStringLiteral("version")))
        return QStringLiteral("tarvexctl %1\n").arg(QCoreApplication::applicationVersion());
    // "help COMMAND", or "COMMAND --help".
    const bool helpCommand = words.value(0) == QLatin1String("help");
    if (!helpCommand && !parser.isSet(QStringLiteral("help")))
        return std::nullopt;
    // "help io" has the command at index 1, "io --help" at index 0. A missing or unknown name
    // finds no subcommand and falls back to the program's help instead of an error.
    const CtlSyntax::Subcommand *asked = CtlSyntax::subcommand(words.value(helpCommand ? 1 : 0));
    return asked ? CtlHelp::commandHelp(*asked) : CtlHelp::programHelp();
}

// An option of other commands is a mistake, not something to ignore: the
// first such option given, or nothing.
const CtlSyntax::Option *foreignOption(const QCommandLineParser &parser, const CtlSyntax::Subcommand &subcommand)
{
    // Goes by the order of the options table, not of the command line, so with two foreign options
    // the one listed first in the table is reported.
    for (const CtlSyntax::Option &o : CtlSyntax::options()) {
        if (!CtlSyntax::takes(subcommand, o) && parser.isSet(o.key()))
            return &o;
    }
    return nullptr;
}

// The options every command shares, into the context; false with the error
// kept in the arguments.
bool readCommonOptions(CtlArguments &arguments)
{
    CtlContext &context = arguments.context();
    // Settles the flag from the parsed line. parse() had set it from the literal text --json
    // alone, while the parser also accepts -json.
    context.json = arguments.isSet(QStringLiteral("json"));
    context.trafficLog = arguments.value(QStringLiteral("traffic-log"));
    if (arguments.isSet(QStringLiteral("traffic-log")) && context.trafficLog.isEmpty()) {
        arguments.usage(QStringLiteral("--traffic-log needs a file (see tarvexctl --help)"));
        return false;
    }
    if (arguments.isSet(QStringLiteral("user")))
        context.userName = arguments.value(QStringLiteral("user"));
    // The file wins over the environment, and with neither the context keeps the default from its
    // settings. An unreadable file is an error and does not fall back to the variable. A variable
    // that is set but empty counts as given.
    if (arguments.isSet(QStringLiteral("password-file"))) {
        const std::optional<QString> password = arguments.passwordFrom(QStringLiteral("password-file"));
        if (!password)
            return false;
        context.password = *password;
    } else if (arguments.environment().contains(QStringLiteral("TARVEX_PASSWORD"))) {
        context.password = arguments.environment().value(QStringLiteral("TARVEX_PASSWORD"));
    }
    context.interfaces = arguments.values(QStringLiteral("interface"));
    if (arguments.isSet(QStringLiteral("timeout"))) {
        bool ok = false;
        const int ms = arguments.value(QStringLiteral("timeout")).toInt(&ok);
        // Both ends are allowed: 100 passes and 99 does not. toInt() clears ok for text such as
        // "2s" and for numbers too large for an int.
        if (!ok || ms < 100 || ms > 600000) {
            arguments.usage(QStringLiteral("--timeout takes milliseconds from 100 to 600000"));
            return false;
        }
        context.collectMs = ms;
    }
    return true;
}

// For mistakes found before a CtlArguments exists to keep them: no command, and localError stays
// false, so the line counts as a usage error.
CtlCommandLine::Outcome usageOutcome(const QString &error)
{
    CtlCommandLine::Outcome out;
    out.usageError = error;
    return out;
}

} // namespace

// Scans by hand, because the folder is needed before the real parse. It accepts the four forms the
// parser does: two dashes or one, with the value as the next argument or after "=". The first
// match wins, "--" ends the search, and an option with nothing after it gives an empty string.
QString CtlCommandLine::settingsFolderArgument(const QStringList &args)
{
    const QString name = QStringLiteral("--settings-dir");
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--"))
            break;
        if (a == name || a == name.mid(1))
            return args.value(i + 1);
        if (a.startsWith(name + QLatin1Char('=')))
            return a.mid(name.size() + 1);
        // The one-dash form is a character shorter, so its "=" is the last of the first
        // name.size() characters and the value starts right there.
        if (a.startsWith(name.mid(1) + QLatin1Char('=')))
            return a.mid(name.size());
    }
    return {};
}

CtlCommandLine::Outcome CtlCommandLine::parse(const QStringList &args, CtlContext &context,
                                              const QProcessEnvironment &environment)
{
    // Also a line the parser refuses answers in the form asked for.
    context.json = args.contains(QStringLiteral("--json"));
    // Never echo what follows: it would be a password.
    if (hasPasswordArgument(args))
        return usageOutcome(context.texts().text("lang_Cli_PasswordArgument"));

    QCommandLineParser parser;
    addOptions(parser);
    if (!parser.parse(args))
        return usageOutcome(parser.errorText() + QStringLiteral(" (see tarvexctl --help)"));
    const QStringList words = parser.positionalArguments();
    Outcome out;
    if (std::optional<QString> print = printout(parser, words)) {
        out.print = *print;
        return out;
    }

    const QString name = words.value(0);
    if (name.isEmpty())
        return usageOutcome(QStringLiteral("no command given (see tarvexctl --help)"));
    const CtlSyntax::Subcommand *subcommand = CtlSyntax::subcommand(name);
    if (!subcommand)
        return usageOutcome(QStringLiteral("unknown command \"%1\" (see tarvexctl --help)").arg(name));
    if (const CtlSyntax::Option *o = foreignOption(parser, *subcommand))
        return usageOutcome(QStringLiteral("--%1 is not an option of %2 (see tarvexctl %2 --help)").arg(o->key(), name));

    // words.mid(1) drops the command's name, so index 0 is the command's first own word. The
    // object refers to the parser and the context, so it serves only within this call.
    CtlArguments arguments(*subcommand, words.mid(1), parser, context, environment);
    if (readCommonOptions(arguments))
        out.command = subcommand->parse(arguments);
    // Copied on both paths. After a failed check the command is null and the error says why; when
    // no check kept an error, the line is empty and localError is false.
    out.usageError = arguments.error();
    out.localError = arguments.isLocalError();
    return out;
}
