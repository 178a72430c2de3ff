#include "CtlCommandLine.h"

#include "ApplyCommand.h"
#include "ConfigCommands.h"
#include "CtlContext.h"
#include "ImageCommands.h"
#include "IoCommand.h"
#include "IoRequestParser.h"
#include "ListCommands.h"
#include "SearchCommand.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

namespace {

struct CtlOption
{
    QStringList names;
    const char *valueName; // nullptr: a switch
    const char *description;
};

// Every option; a subcommand lists the ones it takes besides the global ones.
const QList<CtlOption> &allOptions()
{
    static const QList<CtlOption> options = {
        {{QStringLiteral("h"), QStringLiteral("help")}, nullptr, "Show help (of the program, or of the subcommand it follows)."},
        {{QStringLiteral("v"), QStringLiteral("version")}, nullptr, "Show the version."},
        {{QStringLiteral("json")}, nullptr, "Print one JSON document on standard output instead of text."},
        {{QStringLiteral("settings-dir")}, "DIR",
         "Read program.ini and lang.txt from DIR (made when missing); see FILES in the manual."},
        {{QStringLiteral("traffic-log")}, "FILE",
         "Append every frame sent to or received from a device to FILE as it happens: time, direction, peer and bytes "
         "in hexadecimal, passwords masked. A new file is readable by its owner only."},
        {{QStringLiteral("user")}, "NAME", "User name for the device (default: DefaultUserName of program.ini, else admin)."},
        {{QStringLiteral("password-file")}, "FILE",
         "Read the device password from the first line of FILE (else TARVEX_PASSWORD, else the program's default)."},
        {{QStringLiteral("interface")}, "NAME", "Search only on this network card (may be given more than once)."},
        {{QStringLiteral("timeout")}, "MS", "How long a search collects answers (default 2000)."},
        {{QStringLiteral("save")}, nullptr, "set: save the settings in the device and restart it."},
        {{QStringLiteral("new-password-file")}, "FILE",
         "set: the new device password for the field password (else TARVEX_NEW_PASSWORD)."},
        {{QStringLiteral("o"), QStringLiteral("output")}, "FILE", "image: the image file to write."},
        {{QStringLiteral("duty")}, "P", "io pwm: duty cycle in percent (0-100)."},
        {{QStringLiteral("freq")}, "HZ", "io pwm: frequency in Hz (0-65535)."},
        {{QStringLiteral("interval")}, "MS", "io watch: how often the inputs are read (default 500)."},
        {{QStringLiteral("format")}, "FORMAT", "list export: json or csv (default: csv for a FILE ending in .csv, else json)."},
        {{QStringLiteral("dry-run")}, nullptr, "list import: show what the import would do; write nothing."},
    };
    return options;
}

const QStringList GlobalOptions = {QStringLiteral("help"), QStringLiteral("json"), QStringLiteral("settings-dir"),
                                   QStringLiteral("traffic-log"), QStringLiteral("user"), QStringLiteral("password-file")};
const QStringList SearchOptions = {QStringLiteral("interface"), QStringLiteral("timeout")};

QString readFirstLine(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return {};
    }
    QByteArray line = f.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

QString optionHelpLine(const CtlOption &o)
{
    QStringList spelled;
    for (const QString &n : o.names)
        spelled << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
    QString left = spelled.join(QStringLiteral(", "));
    if (o.valueName)
        left += QLatin1Char(' ') + QString::fromLatin1(o.valueName);
    return QStringLiteral("  %1 %2").arg(left, -26).arg(QString::fromLatin1(o.description));
}

const CtlOption *optionNamed(const QString &name)
{
    for (const CtlOption &o : allOptions()) {
        if (o.names.contains(name))
            return &o;
    }
    return nullptr;
}

} // namespace

const QList<CtlSubcommand> &ctlSubcommands()
{
    static const QList<CtlSubcommand> list = {
        {"search", "search [--timeout MS] [--interface NAME]...", "List the controllers and modules on the LAN.",
         "Sends the search on every network card that is up (or on those named with --interface), collects the "
         "answers for 2000 ms (--timeout), then reads each controller's parameters, one every 200 ms. Lists name, "
         "MAC, address, counts (outputs/inputs/PWM), ID, the network card it answered on, and whether the "
         "credentials were accepted. Ends with 3 when nothing answered.",
         SearchOptions},
        {"info", "info DEVICE", "Show a device's parameters.",
         "Finds DEVICE and reads its parameter record: name, MAC, DHCP, address, gateway, mask, HTTP and UPnP ports, "
         "ID, ID type, user, counts, output and PWM bytes. The device password is never shown.",
         SearchOptions},
        {"set", "set DEVICE FIELD=VALUE... [password] [--save]", "Write basic settings.",
         "Reads the device's parameters, changes the fields given and writes them back. Fields: name, dhcp (on|off), "
         "ip, gateway, mask, http-port, upnp-port, id, id-type, user, password. The new password is never an "
         "argument value: write the word password and give it with TARVEX_NEW_PASSWORD or --new-password-file. "
         "With --save the device saves the settings and restarts.",
         SearchOptions + QStringList{QStringLiteral("save"), QStringLiteral("new-password-file")}},
        {"restart", "restart DEVICE", "Restart a device.", "Restarts DEVICE; settings not saved are lost.",
         SearchOptions},
        {"io", "io DEVICE status|out N on|off|all on|off|invert|pwm CH [--duty P] [--freq HZ]|config OUT IN PWM|watch [--interval MS]",
         "Switch outputs, read inputs, drive PWM.",
         "Connects to DEVICE's I/O port, reads counts, outputs, inputs and PWM, then: status prints them; out N on|off "
         "switches output N; all on|off|invert switches every output; pwm CH sets duty and/or frequency of channel "
         "CH (1 or 2); config OUT IN PWM sets the channel counts and saves them; watch prints each input change "
         "until interrupted with Ctrl+C. DEVICE may be an address of a remote device.",
         SearchOptions + QStringList{QStringLiteral("duty"), QStringLiteral("freq"), QStringLiteral("interval")}},
        {"image", "image FOLDER -o FILE", "Build and check a web image.",
         "Packs FOLDER into the device's web image format (at most 133120 bytes), reads it back to check it and "
         "writes it to FILE.",
         {QStringLiteral("output")}},
        {"upload", "upload DEVICE FOLDER|FILE", "Upload web pages into a device.",
         "Builds the image of FOLDER (or checks the image FILE) and sends it to DEVICE's web upgrade port, with a "
         "progress bar on a terminal and progress lines otherwise (on standard error).",
         SearchOptions},
        {"apply", "apply PLAN.json", "Run set and io steps on many devices.",
         "PLAN.json is {\"devices\": [{\"mac\": \"D8:B0:4C:00:00:01\", \"steps\": [{\"set\": {\"name\": \"Pump\"}, "
         "\"save\": true}, {\"io\": \"out 1 on\"}]}]}. The plan is checked first; then each device's steps run in "
         "order. A failed step ends that device; the others go on. Exit code: that of the first failed device.",
         SearchOptions},
        {"list", "list export FILE [--format json|csv] | list import FILE [--dry-run]",
         "Export or import the saved device list.",
         "Works on the device list that program.ini of the settings folder keeps (the window's list); no network. "
         "export writes it to FILE (\"-\": standard output) as JSON (every field the list keeps: name, mac, address, "
         "remote) or as CSV for spreadsheets (header name,mac,address,remote). import reads a JSON or CSV file (by "
         "its extension, else by its content) and merges it: a device matches by MAC when both have one, else by "
         "address; a match whose fields differ is updated, an identical one skipped, a new one added at the end "
         "(at most 1000 devices). A file with any fault is refused with the line or field that is wrong, and "
         "nothing is changed (exit 4). The window writes program.ini when it closes: import while it is closed, or "
         "use the window's own Device menu.",
         {QStringLiteral("format"), QStringLiteral("dry-run")}},
    };
    return list;
}

QString CtlCommandLine::programHelp()
{
    QStringList out;
    out << QStringLiteral("Usage: tarvexctl [options] COMMAND [arguments]")
        << QString()
        << QStringLiteral("Finds, configures, switches and upgrades Tarvex controllers from the command line.")
        << QString() << QStringLiteral("Commands:");
    for (const CtlSubcommand &s : ctlSubcommands())
        out << QStringLiteral("  %1 %2").arg(QString::fromLatin1(s.name), -9).arg(QString::fromLatin1(s.summary));
    out << QString() << QStringLiteral("DEVICE is a MAC address (D8:B0:4C:00:00:01, d8-b0-4c-00-00-01, d8b0.4c00.0001, "
                                       "d8b04c000001) or an IPv4 address; a MAC is found by a search first.")
        << QString() << QStringLiteral("Options:");
    for (const CtlOption &o : allOptions())
        out << optionHelpLine(o);
    out << QString() << QStringLiteral("Exit codes: 0 done, 1 the device refused or reported an error, 2 usage error, "
                                       "3 not found or timed out, 4 local error.")
        << QStringLiteral("Run \"tarvexctl COMMAND --help\" for the help of one command.");
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString CtlCommandLine::subcommandHelp(const CtlSubcommand &s)
{
    QStringList out;
    out << QStringLiteral("Usage: tarvexctl %1").arg(QString::fromLatin1(s.synopsis)) << QString()
        << QString::fromLatin1(s.description) << QString() << QStringLiteral("Options:");
    for (const QString &name : GlobalOptions + s.options) {
        if (const CtlOption *o = optionNamed(name))
            out << optionHelpLine(*o);
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString CtlCommandLine::completionWords(const QString &subcommand)
{
    QStringList words;
    const auto spell = [&words](const QString &name) {
        if (const CtlOption *o = optionNamed(name)) {
            for (const QString &n : o->names)
                words << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
        }
    };
    for (const CtlSubcommand &s : ctlSubcommands()) {
        if (subcommand.isEmpty()) {
            words << QString::fromLatin1(s.name);
        } else if (subcommand == QLatin1String(s.name)) {
            for (const QString &n : GlobalOptions + s.options)
                spell(n);
            if (subcommand == QLatin1String("io"))
                words << QStringLiteral("status out all pwm config watch on off invert").split(QLatin1Char(' '));
            if (subcommand == QLatin1String("list"))
                words << QStringLiteral("export import json csv").split(QLatin1Char(' '));
            if (subcommand == QLatin1String("set"))
                for (const QString &f : settingFields())
                    words << (f == QLatin1String("password") ? f : f + QLatin1Char('='));
        }
    }
    if (subcommand.isEmpty())
        words << QStringLiteral("--help") << QStringLiteral("--version") << QStringLiteral("--json") << QStringLiteral("--settings-dir");
    return words.join(QLatin1Char(' ')) + QLatin1Char('\n');
}

QString CtlCommandLine::manPage()
{
    const auto roff = [](QString text) {
        text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        text.replace(QLatin1Char('-'), QStringLiteral("\\-"));
        if (text.startsWith(QLatin1Char('.')) || text.startsWith(QLatin1Char('\'')))
            text.prepend(QStringLiteral("\\&"));
        return text;
    };
    QStringList m;
    m << QStringLiteral(".TH TARVEXCTL 1 \"\" \"tarvexctl %1\" \"User Commands\"").arg(QCoreApplication::applicationVersion())
      << QStringLiteral(".SH NAME") << QStringLiteral("tarvexctl \\- find, configure, switch and upgrade Tarvex controllers")
      << QStringLiteral(".SH SYNOPSIS") << QStringLiteral(".B tarvexctl") << QStringLiteral("[options] COMMAND [arguments]")
      << QStringLiteral(".SH DESCRIPTION")
      << roff(QStringLiteral("tarvexctl drives the same device engine as the Tarvex window from the command line. "
                             "DEVICE is a MAC address (D8:B0:4C:00:00:01, d8-b0-4c-00-00-01, d8b0.4c00.0001, "
                             "d8b04c000001) or an IPv4 address; a MAC is found by a search first."))
      << QStringLiteral(".SH COMMANDS");
    for (const CtlSubcommand &s : ctlSubcommands()) {
        m << QStringLiteral(".TP") << QStringLiteral(".B %1").arg(roff(QString::fromLatin1(s.synopsis)))
          << roff(QString::fromLatin1(s.description));
    }
    m << QStringLiteral(".SH OPTIONS");
    for (const CtlOption &o : allOptions()) {
        QStringList spelled;
        for (const QString &n : o.names)
            spelled << (n.size() == 1 ? QStringLiteral("\\-") : QStringLiteral("\\-\\-")) + roff(n);
        QString head = QStringLiteral(".BR ") + spelled.join(QStringLiteral(" \", \" "));
        if (o.valueName)
            head = QStringLiteral(".B %1 \" %2\"").arg(spelled.join(QStringLiteral(", ")), QString::fromLatin1(o.valueName));
        m << QStringLiteral(".TP") << head << roff(QString::fromLatin1(o.description));
    }
    m << QStringLiteral(".SH ENVIRONMENT") << QStringLiteral(".TP") << QStringLiteral(".B TARVEX_PASSWORD")
      << roff(QStringLiteral("The device password, when no --password-file is given. A password is never taken as an argument value."))
      << QStringLiteral(".TP") << QStringLiteral(".B TARVEX_NEW_PASSWORD")
      << roff(QStringLiteral("The new password that \"set DEVICE password\" writes, when no --new-password-file is given."))
      << QStringLiteral(".SH EXIT STATUS")
      << roff(QStringLiteral("0 done, 1 the device refused or reported an error, 2 usage error, 3 not found or timed out, "
                             "4 local error (a port in use, a file unreadable)."))
      << QStringLiteral(".SH FILES")
      << roff(QStringLiteral("program.ini and lang.txt: the default credentials, the I/O port and the language of "
                             "the messages (English when none is set). They are read from the folder of "
                             "--settings-dir; else beside the program when the program may write there (a portable "
                             "copy); else from ~/.config/tarvex ($XDG_CONFIG_HOME/tarvex), the folder the Tarvex "
                             "window uses too, made on first use with a program.ini beside the program as its "
                             "starting content. Only list import changes a file: it writes the device list into "
                             "program.ini and keeps every other line. The window writes its list there when it "
                             "closes, so import while the window is closed, or use the window's own menu."))
      << QStringLiteral(".SH EXAMPLES") << QStringLiteral(".nf")
      << roff(QStringLiteral("tarvexctl search --json"))
      << roff(QStringLiteral("TARVEX_PASSWORD=pump42 tarvexctl set D8:B0:4C:00:00:01 name=Pump ip=10.66.0.21 --save"))
      << roff(QStringLiteral("tarvexctl io 10.66.0.11 out 3 on"))
      << roff(QStringLiteral("tarvexctl upload d8b04c000001 ./www"))
      << roff(QStringLiteral("tarvexctl list export devices.csv"))
      << roff(QStringLiteral("tarvexctl list import devices.json --dry-run")) << QStringLiteral(".fi");
    return m.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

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
        if (a.startsWith(name.mid(1) + QLatin1Char('=')))
            return a.mid(name.size());
    }
    return {};
}

CtlCommandLine::Outcome CtlCommandLine::parse(const QStringList &args, CtlContext &context,
                                              const QProcessEnvironment &environment)
{
    Outcome out;
    const auto usage = [&out](const QString &error) {
        out.usageError = error;
        return std::move(out);
    };
    CtlTexts &texts = context.texts();
    // Also a line the parser refuses answers in the form asked for.
    context.json = args.contains(QStringLiteral("--json"));

    // Never echo what follows: it would be a password.
    for (const QString &a : args.mid(1)) {
        if (a == QLatin1String("--password") || a.startsWith(QLatin1String("--password=")))
            return usage(texts.text("lang_Cli_PasswordArgument"));
    }

    QCommandLineParser p;
    QHash<QString, QCommandLineOption> byName;
    for (const CtlOption &o : allOptions()) {
        QCommandLineOption option(o.names, QString::fromLatin1(o.description));
        if (o.valueName)
            option.setValueName(QString::fromLatin1(o.valueName));
        p.addOption(option);
        byName.insert(o.names.last(), option);
    }
    // Hidden: words for the bash completion and the manual page.
    const QCommandLineOption completion(QStringLiteral("completion-words"));
    const QCommandLineOption man(QStringLiteral("man-page"));
    p.addOption(completion);
    p.addOption(man);
    const auto opt = [&byName](const char *name) -> const QCommandLineOption & {
        return *byName.constFind(QString::fromLatin1(name));
    };
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (!p.parse(args))
        return usage(p.errorText() + QStringLiteral(" (see tarvexctl --help)"));

    const QStringList words = p.positionalArguments();
    const QString name = words.value(0);
    const CtlSubcommand *sub = nullptr;
    for (const CtlSubcommand &s : ctlSubcommands()) {
        if (name == QLatin1String(s.name))
            sub = &s;
    }

    if (p.isSet(completion)) {
        out.print = completionWords(words.value(0));
        return out;
    }
    if (p.isSet(man)) {
        out.print = manPage();
        return out;
    }
    if (p.isSet(opt("version"))) {
        out.print = QStringLiteral("tarvexctl %1\n").arg(QCoreApplication::applicationVersion());
        return out;
    }
    if (name == QLatin1String("help")) {
        for (const CtlSubcommand &s : ctlSubcommands()) {
            if (words.value(1) == QLatin1String(s.name)) {
                out.print = subcommandHelp(s);
                return out;
            }
        }
        out.print = programHelp();
        return out;
    }
    if (p.isSet(opt("help"))) {
        out.print = sub ? subcommandHelp(*sub) : programHelp();
        return out;
    }
    if (name.isEmpty())
        return usage(QStringLiteral("no command given (see tarvexctl --help)"));
    if (!sub)
        return usage(QStringLiteral("unknown command \"%1\" (see tarvexctl --help)").arg(name));

    // Options of other subcommands are mistakes, not something to ignore.
    for (const CtlOption &o : allOptions()) {
        const QString key = o.names.last();
        if (key == QLatin1String("version") || GlobalOptions.contains(key) || sub->options.contains(key))
            continue;
        if (p.isSet(*byName.constFind(key)))
            return usage(QStringLiteral("--%1 is not an option of %2 (see tarvexctl %2 --help)").arg(key, name));
    }

    context.json = p.isSet(opt("json"));
    context.trafficLog = p.value(opt("traffic-log"));
    if (p.isSet(opt("traffic-log")) && context.trafficLog.isEmpty())
        return usage(QStringLiteral("--traffic-log needs a file (see tarvexctl --help)"));
    if (p.isSet(opt("user")))
        context.userName = p.value(opt("user"));
    // The first line of a password file; false with the error set when unreadable.
    const auto readPasswordFile = [&](const char *option, QString *password) {
        const QString file = p.value(opt(option));
        QString error;
        *password = readFirstLine(file, &error);
        if (error.isEmpty())
            return true;
        out.localError = true;
        out.usageError = texts.text("lang_Cli_FileUnreadable").arg(file, error);
        return false;
    };
    if (p.isSet(opt("password-file"))) {
        if (!readPasswordFile("password-file", &context.password))
            return out;
    } else if (environment.contains(QStringLiteral("TARVEX_PASSWORD"))) {
        context.password = environment.value(QStringLiteral("TARVEX_PASSWORD"));
    }
    context.interfaces = p.values(opt("interface"));
    if (p.isSet(opt("timeout"))) {
        bool ok = false;
        const int ms = p.value(opt("timeout")).toInt(&ok);
        if (!ok || ms < 100 || ms > 600000)
            return usage(QStringLiteral("--timeout takes milliseconds from 100 to 600000"));
        context.collectMs = ms;
    }

    const QStringList rest = words.mid(1);
    const auto needDevice = [&](DeviceTarget *target) -> bool {
        const std::optional<DeviceTarget> t = DeviceTarget::parse(rest.value(0));
        if (!t) {
            out.usageError = rest.isEmpty() ? QStringLiteral("%1 needs a DEVICE (see tarvexctl %1 --help)").arg(name)
                                            : texts.text("lang_Cli_BadDevice").arg(rest.value(0));
            return false;
        }
        *target = *t;
        return true;
    };
    const auto wordCount = [&](int count) {
        if (rest.size() == count)
            return true;
        out.usageError = QStringLiteral("use: tarvexctl %1").arg(QString::fromLatin1(sub->synopsis));
        return false;
    };

    DeviceTarget target;
    if (name == QLatin1String("search")) {
        if (!wordCount(0))
            return out;
        out.command = std::make_unique<SearchCommand>(context);
    } else if (name == QLatin1String("info") || name == QLatin1String("restart")) {
        if (!wordCount(1) || !needDevice(&target))
            return out;
        if (name == QLatin1String("info"))
            out.command = std::make_unique<InfoCommand>(context, target);
        else
            out.command = std::make_unique<RestartCommand>(context, target);
    } else if (name == QLatin1String("set")) {
        if (!needDevice(&target))
            return out;
        QList<SettingChange> changes;
        for (const QString &w : rest.mid(1)) {
            SettingChange c;
            if (w == QLatin1String("password")) {
                c.field = w;
                if (p.isSet(opt("new-password-file"))) {
                    if (!readPasswordFile("new-password-file", &c.value))
                        return out;
                } else if (environment.contains(QStringLiteral("TARVEX_NEW_PASSWORD"))) {
                    c.value = environment.value(QStringLiteral("TARVEX_NEW_PASSWORD"));
                } else {
                    return usage(texts.text("lang_Cli_NewPasswordArgument"));
                }
            } else {
                const qsizetype eq = w.indexOf(QLatin1Char('='));
                if (eq <= 0)
                    return usage(QStringLiteral("\"%1\" is not FIELD=VALUE (see tarvexctl set --help)").arg(w));
                c.field = w.left(eq);
                c.value = w.mid(eq + 1);
                if (c.field == QLatin1String("password"))
                    return usage(texts.text("lang_Cli_NewPasswordArgument"));
            }
            const QString problem = checkSettingChange(c, texts);
            if (!problem.isEmpty())
                return usage(problem);
            changes << c;
        }
        const bool save = p.isSet(opt("save"));
        if (changes.isEmpty() && !save)
            return usage(QStringLiteral("set needs at least one FIELD=VALUE (see tarvexctl set --help)"));
        out.command = std::make_unique<SetCommand>(context, target, changes, save);
    } else if (name == QLatin1String("io")) {
        if (!needDevice(&target))
            return out;
        IoOptionValues values;
        if (p.isSet(opt("duty")))
            values.duty = p.value(opt("duty"));
        if (p.isSet(opt("freq")))
            values.frequency = p.value(opt("freq"));
        if (p.isSet(opt("interval")))
            values.interval = p.value(opt("interval"));
        QString error;
        const std::optional<IoRequest> request = parseIoRequest(rest.mid(1), values, &error);
        if (!request)
            return usage(error);
        out.command = std::make_unique<IoCommand>(context, target, *request);
    } else if (name == QLatin1String("image")) {
        if (!wordCount(1))
            return out;
        if (!p.isSet(opt("output")))
            return usage(QStringLiteral("image needs -o FILE (see tarvexctl image --help)"));
        out.command = std::make_unique<ImageCommand>(context, rest.value(0), p.value(opt("output")));
    } else if (name == QLatin1String("upload")) {
        if (!wordCount(2) || !needDevice(&target))
            return out;
        out.command = std::make_unique<UploadCommand>(context, target, rest.value(1));
    } else if (name == QLatin1String("list")) {
        const QString action = rest.value(0);
        if (rest.size() != 2 || (action != QLatin1String("export") && action != QLatin1String("import")))
            return usage(QStringLiteral("use: tarvexctl %1").arg(QString::fromLatin1(sub->synopsis)));
        if (action == QLatin1String("export")) {
            if (p.isSet(opt("dry-run")))
                return usage(QStringLiteral("--dry-run is an option of list import (see tarvexctl list --help)"));
            std::optional<DeviceListFormat> format;
            if (p.isSet(opt("format"))) {
                const QString f = p.value(opt("format")).toLower();
                if (f == QLatin1String("json"))
                    format = DeviceListFormat::Json;
                else if (f == QLatin1String("csv"))
                    format = DeviceListFormat::Csv;
                else
                    return usage(QStringLiteral("--format takes json or csv"));
            }
            out.command = std::make_unique<ListExportCommand>(context, rest.value(1), format);
        } else {
            if (p.isSet(opt("format")))
                return usage(QStringLiteral("--format is an option of list export; import tells the format from the file"));
            out.command = std::make_unique<ListImportCommand>(context, rest.value(1), p.isSet(opt("dry-run")));
        }
    } else if (name == QLatin1String("apply")) {
        if (!wordCount(1))
            return out;
        out.command = std::make_unique<ApplyCommand>(context, rest.value(0));
    }
    return out;
}
