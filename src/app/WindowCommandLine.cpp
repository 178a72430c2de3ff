/*
 * Turns the window program's arguments into an action with its text or its two paths. The parser
 * learns the program's own options and Qt's, then the checks run in a fixed order, and the first
 * that applies decides: parse errors, stray words, help, version, empty values. Nothing is printed
 * here and the process is not ended; the caller does both.
 */
#include "WindowCommandLine.h"

#include <QCommandLineParser>

namespace {

struct QtOption
{
    // Without the leading dash, as the parser wants it.
    const char *name;
    const char *valueName; // nullptr: a switch
};

// QGuiApplication's, QApplication's and the X11 platform's own options.
const QtOption QtOptions[] = {
    {"platform", "NAME"}, {"platformpluginpath", "PATH"}, {"platformtheme", "NAME"}, {"plugin", "NAME"},
    {"qwindowgeometry", "GEOMETRY"}, {"qwindowicon", "ICON"}, {"qwindowtitle", "TITLE"}, {"reverse", nullptr},
    {"session", "ID"}, {"display", "DISPLAY"}, {"geometry", "GEOMETRY"}, {"name", "NAME"}, {"title", "TITLE"},
    {"visual", "VISUAL"}, {"ncols", "COUNT"}, {"cmap", nullptr}, {"nograb", nullptr}, {"dograb", nullptr},
    {"sync", nullptr}, {"style", "STYLE"}, {"stylesheet", "FILE"}, {"widgetcount", nullptr},
    {"qmljsdebugger", "OPTIONS"},
};

} // namespace

WindowCommandLine WindowCommandLine::parse(const QStringList &arguments)
{
    WindowCommandLine line;
    QCommandLineParser parser;
    // Qt's options are spelt with one dash.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Finds Tarvex Ethernet I/O controllers on the LAN, shows each as a tile, reads and writes "
                       "their network settings, switches outputs, reads inputs, drives PWM and uploads web pages."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    const QCommandLineOption settings(
        QStringLiteral("settings-dir"),
        QStringLiteral("Keep program.ini, lang.txt and the picture overrides in DIR (made when missing) instead of "
                       "beside the program or in ~/.config/tarvex."),
        QStringLiteral("DIR"));
    const QCommandLineOption trafficLog(
        QStringLiteral("traffic-log"),
        QStringLiteral("Append every frame sent to or received from a device to FILE as it happens, one line each "
                       "(time, direction, peer, bytes; passwords masked), whether the traffic window is open or not."),
        QStringLiteral("FILE"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(settings);
    parser.addOption(trafficLog);
    for (const QtOption &o : QtOptions) {
        QCommandLineOption option(QString::fromLatin1(o.name));
        // A value name makes the parser take the next argument as the value. Without it,
        // "-platform offscreen" would leave "offscreen" as a stray word and end in a usage error
        // below.
        if (o.valueName)
            option.setValueName(QString::fromLatin1(o.valueName));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // parse() only reports a failure, whereas process() would print and exit by itself. Errors
    // come before help, so "--help --bogus" is a usage error.
    if (!parser.parse(arguments)) {
        line.action = Action::UsageError;
        line.text = QStringLiteral("tarvex: %1 (see tarvex --help)").arg(parser.errorText());
        return line;
    }
    if (!parser.positionalArguments().isEmpty()) {
        line.action = Action::UsageError;
        // Usage errors carry no newline, the caller adds it; the help and version texts bring
        // their own.
        line.text = QStringLiteral("tarvex: unexpected argument \"%1\" (see tarvex --help)")
                        .arg(parser.positionalArguments().first());
        return line;
    }
    if (parser.isSet(help)) {
        line.action = Action::Help;
        // The first line names the program as installed, not as started.
        QStringList lines = parser.helpText().split(QLatin1Char('\n'));
        // split() gives at least one element even for an empty text, so the first line can be
        // replaced without a check.
        lines[0] = QStringLiteral("Usage: tarvex [options]");
        line.text = lines.join(QLatin1Char('\n'))
            + QStringLiteral("\nQt's own options (-platform NAME, -style STYLE, -display DISPLAY, ...) are passed to "
                             "Qt.\n");
        return line;
    }
    if (parser.isSet(version)) {
        line.action = Action::Version;
        line.text = QStringLiteral("tarvex %1\n").arg(QStringLiteral(TARVEX_VERSION));
        return line;
    }
    line.settingsFolder = parser.value(settings);
    // value() is empty both when the option is missing and when it is given as "--settings-dir=".
    // isSet() tells them apart: the first means the usual folder, the second is an error.
    if (parser.isSet(settings) && line.settingsFolder.isEmpty()) {
        line.action = Action::UsageError;
        line.text = QStringLiteral("tarvex: --settings-dir needs a folder (see tarvex --help)");
        return line;
    }
    line.trafficLog = parser.value(trafficLog);
    // The same distinction as for the folder. On an error the function still falls through to the
    // return below, with the action already changed from Run.
    if (parser.isSet(trafficLog) && line.trafficLog.isEmpty()) {
        line.action = Action::UsageError;
        line.text = QStringLiteral("tarvex: --traffic-log needs a file (see tarvex --help)");
    }
    return line;
}
