/*
 * Holds the command line's grammar as three constant tables: options, subcommands and the
 * program's own texts. CtlCommandLine registers the options with Qt, finds the subcommand by name,
 * checks its options with takes() and calls the parse function of its row; CtlHelp prints the same
 * rows. Each table is built on the first call and not changed after that, so the pointers and
 * references given out stay valid while the program runs. A new option or command starts as a row
 * here.
 */
#include "CtlSyntax.h"

#include "ApplyArguments.h"
#include "ConfigArguments.h"
#include "ConfigCommands.h"
#include "ImageArguments.h"
#include "IoArguments.h"
#include "ListArguments.h"
#include "SearchArguments.h"

namespace {

using Scope = CtlSyntax::Option::Scope;

// Splits on spaces and skips empty parts, so extra spaces do no harm. It serves two purposes: in
// the options table it lists the spellings of one option, so "o output" is a single option, while
// in a subcommand's row it lists different things, so "save new-password-file" is two options.
QStringList names(const char *spaced)
{
    return QString::fromLatin1(spaced).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// set completes each field with its "=", but the new password is a word of
// its own: it never comes as a value.
QStringList settingWords()
{
    QStringList words;
    // With "=" the user can go straight on to the value, as in "name="; password stays bare. The
    // list comes from settingFields(), so a field added there is completed without a change here.
    for (const QString &f : settingFields())
        words << (f == QLatin1String("password") ? f : f + QLatin1Char('='));
    return words;
}

} // namespace

// The row order is the order in the program's help, in the manual and in the check for foreign
// options. A row whose value name is null is a plain flag; with a value name, Qt takes the
// following word as the option's value. The texts are read back as Latin-1, so keep them to ASCII,
// which comes out unchanged.
const QList<CtlSyntax::Option> &CtlSyntax::options()
{
    // Rows marked Common are accepted by all commands and appear in each command's help; Program,
    // used for version, is accepted with any command but left out of that help. Rows that name no
    // scope are the ones subcommands list in their .options. Defaults and ranges in the
    // descriptions are only text: the 2000 of --timeout restates collectMs in CtlContext, so
    // change the two together.
    static const QList<Option> list = {
        {names("h help"), nullptr, "Show help (of the program, or of the subcommand it follows).", Scope::Common, true},
        {names("v version"), nullptr, "Show the version.", Scope::Program, true},
        {names("json"), nullptr, "Print one JSON document on standard output instead of text.", Scope::Common, true},
        {names("settings-dir"), "DIR",
         "Read program.ini and lang.txt from DIR (made when missing); see FILES in the manual.", Scope::Common, true},
        {names("traffic-log"), "FILE",
         "Append every frame sent to or received from a device to FILE as it happens: time, direction, peer and bytes "
         "in hexadecimal, passwords masked. A new file is readable by its owner only.",
         Scope::Common},
        {names("user"), "NAME", "User name for the device (default: DefaultUserName of program.ini, else admin).",
         Scope::Common},
        {names("password-file"), "FILE",
         "Read the device password from the first line of FILE (else TARVEX_PASSWORD, else the program's default).",
         Scope::Common},
        {names("interface"), "NAME", "Search only on this network card (may be given more than once)."},
        {names("timeout"), "MS", "How long a search collects answers (default 2000)."},
        {names("save"), nullptr, "set: save the settings in the device and restart it."},
        {names("new-password-file"), "FILE",
         "set: the new device password for the field password (else TARVEX_NEW_PASSWORD)."},
        {names("o output"), "FILE", "image: the image file to write."},
        {names("duty"), "P", "io pwm: duty cycle in percent (0-100)."},
        {names("freq"), "HZ", "io pwm: frequency in Hz (0-65535)."},
        {names("interval"), "MS", "io watch: how often the inputs are read (default 500)."},
        {names("format"), "FORMAT", "list export: json or csv (default: csv for a FILE ending in .csv, else json)."},
        {names("dry-run"), nullptr, "list import: show what the import would do; write nothing."},
    };
    return list;
}

// The row order is the order in the help, the manual and the completion. "help" has no row,
// because CtlCommandLine answers it before it looks up a command, so a row of that name would
// never be run.
const QList<CtlSyntax::Subcommand> &CtlSyntax::subcommands()
{
    // The options of a device search, shared by the commands that may have to find their device
    // first. It is declared before the table because the rows copy it; search + names("...") makes
    // a new list and leaves this one as it is.
    static const QStringList search = names("interface timeout");
    // Designated initializers must follow the order in which the struct declares its members, and
    // a member left out, such as .words or .examples, stays empty. .parse must not be left out,
    // since CtlCommandLine calls it without a test. Each name in .options must be the key() of a
    // row in options(): optionsOf() drops an unknown name without a word, and takes() would then
    // refuse the option on the command line. Limits quoted in the descriptions do not enforce
    // anything.
    static const QList<Subcommand> list = {
        {.name = "search",
         .synopsis = "search [--timeout MS] [--interface NAME]...",
         .summary = "List the controllers and modules on the LAN.",
         .description =
             "Sends the search on every network card that is up (or on those named with --interface), collects the "
             "answers for 2000 ms (--timeout), then reads each controller's parameters, one every 200 ms. Lists name, "
             "MAC, address, counts (outputs/inputs/PWM), ID, the network card it answered on, and whether the "
             "credentials were accepted. Ends with 3 when nothing answered.",
         .options = search,
         .examples = {QStringLiteral("tarvexctl search --json")},
         .parse = parseSearchArguments},
        {.name = "info",
         .synopsis = "info DEVICE",
         .summary = "Show a device's parameters.",
         .description =
             "Finds DEVICE and reads its parameter record: name, MAC, DHCP, address, gateway, mask, HTTP and UPnP "
             "ports, ID, ID type, user, counts, output and PWM bytes. The device password is never shown.",
         .options = search,
         .parse = parseInfoArguments},
        {.name = "set",
         .synopsis = "set DEVICE FIELD=VALUE... [password] [--save]",
         .summary = "Write basic settings.",
         .description =
             "Reads the device's parameters, changes the fields given and writes them back. Fields: name, dhcp "
             "(on|off), ip, gateway, mask, http-port, upnp-port, id, id-type, user, password. The new password is "
             "never an argument value: write the word password and give it with TARVEX_NEW_PASSWORD or "
             "--new-password-file. With --save the device saves the settings and restarts.",
         .options = search + names("save new-password-file"),
         .words = settingWords(),
         .examples = {QStringLiteral(
             "TARVEX_PASSWORD=pump42 tarvexctl set D8:B0:4C:00:00:01 name=Pump ip=10.66.0.21 --save")},
         .parse = parseSetArguments},
        {.name = "restart",
         .synopsis = "restart DEVICE",
         .summary = "Restart a device.",
         .description = "Restarts DEVICE; settings not saved are lost.",
         .options = search,
         .parse = parseRestartArguments},
        {.name = "io",
         .synopsis = "io DEVICE status|out N on|off|all on|off|invert|pwm CH [--duty P] [--freq HZ]|config OUT IN "
                     "PWM|watch [--interval MS]",
         .summary = "Switch outputs, read inputs, drive PWM.",
         .description =
             "Connects to DEVICE's I/O port, reads counts, outputs, inputs and PWM, then: status prints them; out N "
             "on|off switches output N; all on|off|invert switches every output; pwm CH sets duty and/or frequency of "
             "channel CH (1 or 2); config OUT IN PWM sets the channel counts and saves them; watch prints each input "
             "change until interrupted with Ctrl+C. DEVICE may be an address of a remote device.",
         .options = search + names("duty freq interval"),
         .words = names("status out all pwm config watch on off invert"),
         .examples = {QStringLiteral("tarvexctl io 10.66.0.11 out 3 on")},
         .parse = parseIoArguments},
        {.name = "image",
         .synopsis = "image FOLDER -o FILE",
         .summary = "Build and check a web image.",
         .description = "Packs FOLDER into the device's web image format (at most 133120 bytes), reads it back to "
                        "check it and writes it to FILE.",
         .options = names("output"),
         .parse = parseImageArguments},
        {.name = "upload",
         .synopsis = "upload DEVICE FOLDER|FILE",
         .summary = "Upload web pages into a device.",
         .description =
             "Builds the image of FOLDER (or checks the image FILE) and sends it to DEVICE's web upgrade port, with a "
             "progress bar on a terminal and progress lines otherwise (on standard error).",
         .options = search,
         .examples = {QStringLiteral("tarvexctl upload d8b04c000001 ./www")},
         .parse = parseUploadArguments},
        {.name = "apply",
         .synopsis = "apply PLAN.json",
         .summary = "Run set and io steps on many devices.",
         .description =
             "PLAN.json is {\"devices\": [{\"mac\": \"D8:B0:4C:00:00:01\", \"steps\": [{\"set\": {\"name\": "
             "\"Pump\"}, \"save\": true}, {\"io\": \"out 1 on\"}]}]}. The plan is checked first; then each device's "
             "steps run in order. A failed step ends that device; the others go on. Exit code: that of the first "
             "failed device.",
         .options = search,
         .parse = parseApplyArguments},
        {.name = "list",
         .synopsis = "list export FILE [--format json|csv] | list import FILE [--dry-run]",
         .summary = "Export or import the saved device list.",
         .description =
             "Works on the device list that program.ini of the settings folder keeps (the window's list); no "
             "network. export writes it to FILE (\"-\": standard output) as JSON (every field the list keeps: name, "
             "mac, address, remote) or as CSV for spreadsheets (header name,mac,address,remote). import reads a JSON "
             "or CSV file (by its extension, else by its content) and merges it: a device matches by MAC when both "
             "have one, else by address; a match whose fields differ is updated, an identical one skipped, a new one "
             "added at the end (at most 1000 devices). A file with any fault is refused with the line or field that "
             "is wrong, and nothing is changed (exit 4). The window writes program.ini when it closes: import while "
             "it is closed, or use the window's own Device menu.",
         .options = names("format dry-run"),
         .words = names("export import json csv"),
         .examples = {QStringLiteral("tarvexctl list export devices.csv"),
                      QStringLiteral("tarvexctl list import devices.json --dry-run")},
         .parse = parseListArguments},
    };
    return list;
}

// Texts about the program as a whole. The help and the manual share the usage line, the device
// rule and the exit codes; the purpose appears only in the help, and the name, engine, environment
// and files only in the manual.
const CtlSyntax::Program &CtlSyntax::program()
{
    // These strings describe behaviour that is coded elsewhere, so both must change together.
    // Codes 2 and 4 are the usage error and the local error that CtlCommandLine::Outcome tells
    // apart, and readCommonOptions() spells TARVEX_PASSWORD itself and does not take it from here.
    // Only exit status 4 has an example; the null in the other rows leaves the brackets out of the
    // manual.
    static const Program text = {
        .usage = "[options] COMMAND [arguments]",
        .purpose = "Finds, configures, switches and upgrades Tarvex controllers from the command line.",
        .name = "find, configure, switch and upgrade Tarvex controllers",
        .engine = "tarvexctl drives the same device engine as the Tarvex window from the command line.",
        .deviceRule = "DEVICE is a MAC address (D8:B0:4C:00:00:01, d8-b0-4c-00-00-01, d8b0.4c00.0001, d8b04c000001) "
                      "or an IPv4 address; a MAC is found by a search first.",
        .exitStatus = {{0, "done", nullptr},
                       {1, "the device refused or reported an error", nullptr},
                       {2, "usage error", nullptr},
                       {3, "not found or timed out", nullptr},
                       {4, "local error", "a port in use, a file unreadable"}},
        .environment =
            {{"TARVEX_PASSWORD",
              "The device password, when no --password-file is given. A password is never taken as an argument "
              "value."},
             {"TARVEX_NEW_PASSWORD",
              "The new password that \"set DEVICE password\" writes, when no --new-password-file is given."}},
        .files = "program.ini and lang.txt: the default credentials, the I/O port and the language of the messages "
                 "(English when none is set). They are read from the folder of --settings-dir; else beside the "
                 "program when the program may write there (a portable copy); else from ~/.config/tarvex "
                 "($XDG_CONFIG_HOME/tarvex), the folder the Tarvex window uses too, made on first use with a "
                 "program.ini beside the program as its starting content. Only list import changes a file: it "
                 "writes the device list into program.ini and keeps every other line. The window writes its list "
                 "there when it closes, so import while the window is closed, or use the window's own menu.",
    };
    return text;
}

// Matches any spelling without its dashes, so both "o" and "output" find the same row. Returns
// null when no row has the name; the pointer refers into the table and must not be deleted.
const CtlSyntax::Option *CtlSyntax::option(const QString &name)
{
    for (const Option &o : options()) {
        if (o.names.contains(name))
            return &o;
    }
    return nullptr;
}

// The comparison is exact and case-sensitive, with no abbreviations: "Search" and "sea" both give
// null. Callers pass on names as typed, even empty ones, and must handle null.
const CtlSyntax::Subcommand *CtlSyntax::subcommand(const QString &name)
{
    for (const Subcommand &s : subcommands()) {
        if (name == QLatin1String(s.name))
            return &s;
    }
    return nullptr;
}

// Builds the list that the command's help and completion show: the Common rows in table order,
// then the command's own in the order of its .options. Program rows are left out, although takes()
// accepts them.
QList<const CtlSyntax::Option *> CtlSyntax::optionsOf(const Subcommand &subcommand)
{
    QList<const Option *> list;
    for (const Option &o : options()) {
        if (o.scope == Option::Scope::Common)
            list << &o;
    }
    // An option that is Common must not be listed in a subcommand as well, because it would then
    // appear twice: nothing here removes duplicates.
    for (const QString &key : subcommand.options) {
        if (const Option *o = option(key))
            list << o;
    }
    return list;
}

// Decides whether an option may stand beside a command; foreignOption() turns a false into a usage
// error. For example, --timeout is refused with image, whose row lists only output, and accepted
// with info, whose row includes the search options.
bool CtlSyntax::takes(const Subcommand &subcommand, const Option &option)
{
    // Only Command scope needs the lookup; Common and Program pass at once. The test compares
    // key() alone, where option() accepts any spelling, so a row that listed another spelling
    // would show the option in its help and still have it refused here.
    return option.scope != Option::Scope::Command || subcommand.options.contains(option.key());
}
