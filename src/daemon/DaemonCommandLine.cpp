/*
 * Turns the daemon's argument list into an Outcome that tells the caller either what to print and
 * with which exit code, or which configuration to run or check. parse walks the arguments from
 * left to right and stops at the first one that settles the matter, be it a request for text or a
 * mistake. The help text and the usage errors share one synopsis line, while the manual page is a
 * separate roff text that takes only the version. Nothing here prints, opens a file or ends the
 * program, and no state is kept between calls.
 */
#include "DaemonCommandLine.h"

namespace {

// Has no newline at its end: the help text and the error message each add their own.
const char Usage[] = "usage: tarvexd --config FILE [--verbose] | --check-config FILE | --help | --version";

} // namespace

QString DaemonCommandLine::helpText()
{
    // arg() puts Usage in place of %1. Another percent sign followed by a digit in this text would
    // count as a place marker too.
    return QStringLiteral(
        "%1\n"
        "\n"
        "Keeps an I/O link to each Tarvex controller and mirrors it into an MQTT\n"
        "broker, with Home Assistant discovery, and, with \"modbus\": {\"listen\": ...},\n"
        "serves each configured controller as a Modbus TCP unit.\n"
        "\n"
        "  --config FILE        run with this JSON configuration\n"
        "  --check-config FILE  check the configuration: exit 0, or 2 naming the wrong field\n"
        "  --verbose            log the frames and the MQTT library's messages too\n"
        "  --help               show this help\n"
        "  --version            show the version\n"
        "\n"
        "Logs one line per event to standard error. Passwords come from files only.\n"
        "A device serves one client at a time: while tarvexd holds it, the window\n"
        "and tarvexctl io cannot connect to it.\n")
        .arg(QString::fromLatin1(Usage));
}

// The date field of .TH is empty, so the same version gives the same text. The limits quoted are
// typed by hand: "100 to 60000, default 1000" for poll_ms repeats constants of DaemonConfig, so
// change both together.
QString DaemonCommandLine::manPage(const QString &version)
{
    // This is roff source inside C++ strings, so a doubled backslash reaches the page as one. An
    // output line that starts with a dot is read as a macro, so running text must not be wrapped
    // to begin with one. After .TP the next line is the tag and what follows is its indented text,
    // hence the newlines inside those strings.
    return QStringLiteral(
        ".TH TARVEXD 8 \"\" \"tarvexd %1\" \"System Administration\"\n"
        ".SH NAME\n"
        "tarvexd \\- Tarvex controllers in home and building automation over MQTT and Modbus TCP\n"
        ".SH SYNOPSIS\n"
        ".B tarvexd\n"
        "\\fB\\-\\-config\\fR \\fIFILE\\fR [\\fB\\-\\-verbose\\fR]\n"
        ".br\n"
        ".B tarvexd\n"
        "\\fB\\-\\-check\\-config\\fR \\fIFILE\\fR | \\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n"
        ".SH DESCRIPTION\n"
        "tarvexd keeps an I/O link to each configured Tarvex controller, reads its\n"
        "inputs every poll interval and its outputs and PWM channels after each\n"
        "command and every tenth poll, and mirrors them into an MQTT broker as\n"
        "retained messages under the topic prefix, with Home Assistant discovery\n"
        "configs under the discovery prefix. Commands on the set topics switch\n"
        "outputs and set PWM. A lost link is tried again after 1 s, doubling up to 60 s.\n"
        ".PP\n"
        "A device serves one client at a time: while tarvexd holds it, the window\n"
        "(tarvex) and \\fBtarvexctl io\\fR cannot connect to it.\n"
        ".SH OPTIONS\n"
        ".TP\n\\fB\\-\\-config\\fR \\fIFILE\\fR\nRun with this JSON configuration.\n"
        ".TP\n\\fB\\-\\-check\\-config\\fR \\fIFILE\\fR\n"
        "Check the configuration and the files it names; exit 0, or 2 with the wrong field.\n"
        ".TP\n\\fB\\-\\-verbose\\fR\nLog every frame and the MQTT library's messages too.\n"
        ".TP\n\\fB\\-\\-help\\fR, \\fB\\-\\-version\\fR\nShow the help or the version.\n"
        ".SH CONFIGURATION\n"
        "A JSON object: \\fBmqtt\\fR (url mqtt://HOST[:PORT] or mqtts://HOST[:PORT], username,\n"
        "password_file, client_id, topic_prefix, discovery_prefix, ca_file, client_cert,\n"
        "client_key, insecure), \\fBpoll_ms\\fR (100 to 60000, default 1000), \\fBdevices\\fR\n"
        "(each with mac and/or address, name, username, password_file, port, unit),\n"
        "\\fBdiscover\\fR (add every controller a search finds), \\fBstate_file\\fR and\n"
        "\\fBmodbus\\fR (listen HOST:PORT, [IPV6]:PORT, HOST or :PORT; allow, a list of\n"
        "addresses and subnets such as 10.0.5.0/24). Without \\fBmqtt\\fR there is no broker:\n"
        "modbus.listen is needed then.\n"
        "mqtts:// verifies the broker's certificate against ca_file or the system's\n"
        "store; \"insecure\": true turns that off and logs a warning at every start.\n"
        ".SH TOPICS\n"
        "P/bridge/CLIENT_ID/status, P/M/availability, P/M/info, P/M/output/N,\n"
        "P/M/output/N/set (ON, OFF, TOGGLE), P/M/input/N, P/M/pwm/CH/duty,\n"
        "P/M/pwm/CH/frequency, their /set topics, and P/M/outputs/set (ALL_ON, ALL_OFF,\n"
        "INVERT); P is the topic prefix, M the MAC as 12 lower-case hex digits.\n"
        ".SH MODBUS\n"
        "With modbus.listen, tarvexd is a Modbus TCP server (at most 32 clients) in which\n"
        "each configured device is one unit: its \\fBunit\\fR (1 to 247), by default its\n"
        "place in the device list from 1. Addresses count from 0:\n"
        ".TP\ncoils 0..outputs\\-1\nThe outputs; read (1), write (5, 15).\n"
        ".TP\ndiscrete inputs 0..inputs\\-1\nThe inputs; read (2).\n"
        ".TP\nholding registers 0..pwm\\-1 and 100..100+pwm\\-1\n"
        "Duty (0 to 100) and frequency (1 to 65535) of each PWM channel; read (3), write (6, 16).\n"
        ".TP\ninput registers 0..3\nOutputs count, inputs count, PWM count, link (1 online, 0 offline); read (4).\n"
        ".PP\n"
        "Reads are answered from the last polled state; a write is answered when the\n"
        "device confirmed it. Exceptions: 01 function not offered, 02 address outside\n"
        "the device's counts, 03 value or count out of range, 04 the device refused,\n"
        "06 too many commands waiting, 0A no device has the unit, 0B the device is\n"
        "offline or did not answer within 3 s.\n"
        ".PP\n"
        "Modbus has no login: listen defaults to loopback. On a network address, list\n"
        "the clients in modbus.allow; others are closed at once and logged.\n"
        ".SH FILES\n"
        ".TP\n/etc/tarvex/tarvexd.json\nThe configuration of the systemd unit tarvexd.service.\n"
        ".TP\n/var/lib/tarvexd/announced.json\nWhat was announced to Home Assistant.\n"
        ".SH EXIT STATUS\n"
        "0 on success, 1 when the program could not run, 2 for a wrong command line or configuration.\n"
        ".SH SEE ALSO\n"
        ".BR tarvexctl (1),\n"
        ".BR tarvex (1),\n"
        ".BR mosquitto_sub (1),\n"
        ".BR mbpoll (1)\n")
        .arg(version);
}

// The order of arguments counts: "--help --bogus" prints the help with exit code 0, while "--bogus
// --help" is a usage error with exit code 2.
DaemonCommandLine::Outcome DaemonCommandLine::parse(const QStringList &arguments, const QString &version)
{
    Outcome o;
    // Returns a copy of the shared Outcome. Values set earlier, such as verbose, stay in it, but
    // runs() is false because error is no longer empty.
    const auto usage = [&o](const QString &why) {
        // Both values go into one arg() call because why can hold text the user typed. With two
        // chained calls, an unknown argument "%2" would itself be replaced by the usage line.
        o.error = QStringLiteral("tarvexd: %1\n%2\n").arg(why, QString::fromLatin1(Usage));
        o.exitCode = ExitUsage;
        return o;
    };
    bool configGiven = false;
    // Index 0 is the program's own name.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // Needs no configuration, and exitCode keeps its default ExitOk.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.print = helpText();
            return o;
        }
        if (a == QLatin1String("--version")) {
            o.print = QStringLiteral("tarvexd %1\n").arg(version);
            return o;
        }
        // Accepted here but listed neither in Usage nor in the help text.
        if (a == QLatin1String("--man-page")) {
            o.print = manPage(version);
            return o;
        }
        if (a == QLatin1String("--verbose")) {
            o.verbose = true;
        } else if (a == QLatin1String("--config") || a == QLatin1String("--check-config")) {
            // One flag serves both options, so a second --config is turned away just like a mix of
            // the two.
            if (configGiven)
                return usage(QStringLiteral("only one of --config and --check-config"));
            // An empty argument counts as a missing file, which keeps configFile non-empty
            // whenever runs() is true.
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
                return usage(QStringLiteral("%1 needs a file").arg(a));
            configGiven = true;
            o.checkOnly = a == QLatin1String("--check-config");
            // Moves past the file name, so the loop does not take it for an option.
            o.configFile = arguments.at(++i);
        } else {
            return usage(QStringLiteral("unknown argument %1").arg(a));
        }
    }
    // Reached with no arguments at all or with --verbose alone.
    if (!configGiven)
        return usage(QStringLiteral("--config FILE is needed"));
    return o;
}
