// tarvexctl's input: DEVICE spellings, set fields, io words, plans, the
// command line (usage errors, credentials that never come from an argument
// value), the output forms, and web image files read back.

#include "FakeSocketFactory.h"

#include "ApplyCommand.h"
#include "CtlCommandLine.h"
#include "CtlContext.h"
#include "CtlPrinter.h"
#include "DeviceEngine.h"
#include "DeviceTarget.h"
#include "IoRequestParser.h"
#include "webimage/WebImage.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

// Checks the parsers on their own first, from DeviceTarget::parse to parsePlan, and then whole
// command lines through CtlCommandLine::parse. An outcome of that call holds a command, a text to
// print or an error, and one test covers each kind. Options common to the commands are read from
// the CtlContext that was passed in, so each test makes a new context on a FakeSocketFactory. The
// later tests go past parsing: the traffic log, credentials, languages, CtlPrinter on memory
// buffers, and a web image built from a folder, checked and then damaged.
class TestCtlParsing : public QObject
{
    Q_OBJECT

private:
    // Adds the program name that parse() expects in front. The environment is empty unless a test
    // passes one, so a password variable set on the build machine cannot change a result.
    static CtlCommandLine::Outcome parse(CtlContext &context, const QStringList &words,
                                         const QProcessEnvironment &env = QProcessEnvironment())
    {
        return CtlCommandLine::parse(QStringList{QStringLiteral("tarvexctl")} + words, context, env);
    }

private slots:
    void deviceTarget_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mac");     // colon spelling, empty for none
        QTest::addColumn<QString>("address"); // empty for none
        QTest::addColumn<bool>("valid");
        // The four spellings of a MAC all come back in upper case with colons.
        QTest::newRow("colons") << "D8:B0:4C:00:00:01" << "D8:B0:4C:00:00:01" << "" << true;
        QTest::newRow("dashes lower") << "d8-b0-4c-00-00-0a" << "D8:B0:4C:00:00:0A" << "" << true;
        QTest::newRow("dotted quads") << "d8b0.4c00.0001" << "D8:B0:4C:00:00:01" << "" << true;
        QTest::newRow("bare") << "d8b04c000001" << "D8:B0:4C:00:00:01" << "" << true;
        QTest::newRow("address") << "10.66.0.11" << "" << "10.66.0.11" << true;
        // One separator has to be used throughout; a dash among colons is refused.
        QTest::newRow("mixed separators") << "D8:B0-4C:00:00:01" << "" << "" << false;
        QTest::newRow("short") << "D8:B0:4C:00:00" << "" << "" << false;
        QTest::newRow("not hex") << "G8:B0:4C:00:00:01" << "" << "" << false;
        // Twelve hex digits are not enough by themselves: groups of three are none of the accepted
        // forms.
        QTest::newRow("bad groups") << "D8B:04C:000:001" << "" << "" << false;
        QTest::newRow("address too large") << "10.66.0.256" << "" << "" << false;
        // Each part must be 0 to 255 and written without a leading zero, so neither 256 nor 011
        // passes.
        QTest::newRow("leading zero") << "10.66.0.011" << "" << "" << false;
        QTest::newRow("three parts") << "10.66.0" << "" << "" << false;
        // Names are not looked up; a DEVICE is a MAC or an IPv4 address and nothing else.
        QTest::newRow("host name") << "controller.local" << "" << "" << false;
        QTest::newRow("empty") << "" << "" << "" << false;
    }
    void deviceTarget()
    {
        QFETCH(QString, text);
        QFETCH(QString, mac);
        QFETCH(QString, address);
        QFETCH(bool, valid);
        const std::optional<DeviceTarget> t = DeviceTarget::parse(text);
        QCOMPARE(t.has_value(), valid);
        if (!valid)
            return;
        // A target has either a MAC or an address, and the other column is empty. QString()
        // compares equal to the empty text of the row.
        QCOMPARE(t->isMac() ? macText(*t->mac) : QString(), mac);
        QCOMPARE(t->address, address);
    }

    void settingChange_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("name") << "name" << "Pump 1" << true;
        // Sixteen characters is the longest name; the next row has one more and is refused.
        QTest::newRow("name 16") << "name" << "ABCDEFGHIJKLMNOP" << true;
        QTest::newRow("name 17") << "name" << "ABCDEFGHIJKLMNOPQ" << false;
        // The character has no Latin-1 code, so the name is refused although it is only one
        // character long.
        QTest::newRow("name not Latin-1") << "name" << QStringLiteral("泵") << false;
        QTest::newRow("dhcp on") << "dhcp" << "on" << true;
        QTest::newRow("dhcp maybe") << "dhcp" << "maybe" << false;
        QTest::newRow("ip") << "ip" << "192.168.0.7" << true;
        QTest::newRow("ip bad") << "ip" << "192.168.0" << false;
        QTest::newRow("mask") << "mask" << "255.255.255.0" << true;
        // Port 0 is refused, while the next row shows 65535 as still allowed.
        QTest::newRow("http-port 0") << "http-port" << "0" << false;
        QTest::newRow("http-port max") << "upnp-port" << "65535" << true;
        QTest::newRow("id too large") << "id" << "65536" << false;
        QTest::newRow("id-type digit") << "id-type" << "9" << true;
        // One digit is taken, two are not, although 12 is a number like 9.
        QTest::newRow("id-type two digits") << "id-type" << "12" << false;
        // Seven characters are too many for user; the six of the next row are accepted for
        // password.
        QTest::newRow("user 7") << "user" << "abcdefg" << false;
        QTest::newRow("password 6") << "password" << "pump42" << true;
        QTest::newRow("unknown") << "colour" << "red" << false;
    }
    void settingChange()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        CtlTexts texts;
        // checkSettingChange() returns the error text, so an empty result means the value is
        // accepted. The texts are used without load(), which is enough because their wording is
        // not compared.
        QCOMPARE(checkSettingChange(SettingChange{field, value}, texts).isEmpty(), accepted);
    }

    void ioWords_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("channel");
        // No words at all means status, which is why "io DEVICE" alone is a complete command.
        // Channel 0 stands for an action without a channel.
        QTest::newRow("nothing is status") << QStringList{} << true << int(IoRequest::Action::Status) << 0;
        QTest::newRow("out on") << QStringList{"out", "3", "on"} << true << int(IoRequest::Action::Output) << 3;
        // Channels count from 1. The zeros of the refused rows are fillers, as ioWords() compares
        // action and channel only for valid ones.
        QTest::newRow("out 0") << QStringList{"out", "0", "on"} << false << 0 << 0;
        QTest::newRow("out without state") << QStringList{"out", "3"} << false << 0 << 0;
        QTest::newRow("all invert") << QStringList{"all", "invert"} << true << int(IoRequest::Action::All) << 0;
        // The word for switching over is invert; toggle is not a second name for it.
        QTest::newRow("all toggle") << QStringList{"all", "toggle"} << false << 0 << 0;
        QTest::newRow("pwm duty") << QStringList{"pwm", "2", "--duty", "40"} << true << int(IoRequest::Action::Pwm) << 2;
        QTest::newRow("pwm duty 101") << QStringList{"pwm", "1", "--duty", "101"} << false << 0 << 0;
        // Channel 2 is accepted for pwm in the rows above and 3 is not, although out takes channel
        // 3.
        QTest::newRow("pwm channel 3") << QStringList{"pwm", "3"} << false << 0 << 0;
        // An option is refused when its action has no use for it, instead of being ignored.
        QTest::newRow("duty without pwm") << QStringList{"out", "1", "on", "--duty", "5"} << false << 0 << 0;
        QTest::newRow("config") << QStringList{"config", "8", "8", "2"} << true << int(IoRequest::Action::Configure) << 0;
        // config needs all three numbers; two are refused, not filled up with a default.
        QTest::newRow("config two") << QStringList{"config", "8", "8"} << false << 0 << 0;
        QTest::newRow("watch") << QStringList{"watch", "--interval", "100"} << true << int(IoRequest::Action::Watch) << 0;
        // An interval of 100 is accepted and 1 is refused, so there is a lower limit.
        QTest::newRow("watch too fast") << QStringList{"watch", "--interval", "1"} << false << 0 << 0;
        QTest::newRow("unknown") << QStringList{"blink"} << false << 0 << 0;
    }
    void ioWords()
    {
        QFETCH(QStringList, words);
        QFETCH(bool, valid);
        QFETCH(int, action);
        QFETCH(int, channel);
        QString error;
        const std::optional<IoRequest> r = parseIoStep(words, &error);
        QCOMPARE(r.has_value(), valid);
        // The error text and the result must agree: a text exactly when there is no request.
        QCOMPARE(error.isEmpty(), valid);
        if (valid) {
            QCOMPARE(int(r->action), action);
            QCOMPARE(r->channel, channel);
        }
    }

    void plan_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("devices"); // -1: refused
        // Mixes the forms a plan may use: MACs with and without colons, a JSON boolean for dhcp,
        // and io as one string or as an array in which the duty is a plain number.
        QTest::newRow("two devices")
            << QByteArray(R"({"devices":[{"mac":"D8:B0:4C:00:00:01","steps":[{"set":{"name":"A","dhcp":false},"save":true},{"io":"out 1 on"}]},
                                        {"mac":"d8b04c000002","steps":[{"io":["pwm","1","--duty",30]}]}]})")
            << 2;
        QTest::newRow("not JSON") << QByteArray("{devices") << -1;
        // An empty device list is an error, as is a device with no steps further down; neither
        // passes as a plan with nothing to do.
        QTest::newRow("no devices") << QByteArray(R"({"devices":[]})") << -1;
        QTest::newRow("bad mac") << QByteArray(R"({"devices":[{"mac":"x","steps":[{"io":"status"}]}]})") << -1;
        QTest::newRow("no steps") << QByteArray(R"({"devices":[{"mac":"d8b04c000002","steps":[]}]})") << -1;
        QTest::newRow("bad field") << QByteArray(R"({"devices":[{"mac":"d8b04c000002","steps":[{"set":{"colour":"red"}}]}]})") << -1;
        // watch is valid for parseIoStep() in the rows above, but a plan may not contain it.
        QTest::newRow("watch step") << QByteArray(R"({"devices":[{"mac":"d8b04c000002","steps":[{"io":"watch"}]}]})") << -1;
        QTest::newRow("unknown step") << QByteArray(R"({"devices":[{"mac":"d8b04c000002","steps":[{"blink":1}]}]})") << -1;
    }
    void plan()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, devices);
        CtlTexts texts;
        QString error;
        const auto plan = parsePlan(json, texts, &error);
        // A refused plan has no value and is mapped to -1, so one column serves for the count and
        // the refusal.
        QCOMPARE(plan ? int(plan->size()) : -1, devices);
        QCOMPARE(error.isEmpty(), devices >= 0);
        // Looks into the steps of the one row with two devices: save is set on the first step,
        // name and dhcp give its two changes, and the 30 from the array arrives as a number in
        // duty.
        if (devices == 2) {
            QCOMPARE(plan->at(0).steps.size(), 2);
            QVERIFY(plan->at(0).steps.at(0).save);
            QCOMPARE(plan->at(0).steps.at(0).changes.size(), 2);
            QCOMPARE(plan->at(1).steps.at(0).io.duty, std::optional<int>(30));
        }
    }

    // Each refusal of the line, with the exact line scripts and users see.
    void commandLineErrors_data()
    {
        QTest::addColumn<QStringList>("words");
        // True where the words are fine but something on this machine, such as a file, is not.
        QTest::addColumn<bool>("local"); // exit 4 instead of 2
        QTest::addColumn<QString>("error");
        const QString passwordArgument =
            "A password is never taken as an argument value: set TARVEX_PASSWORD or use --password-file FILE.";
        const QString newPasswordArgument = "A new password is never taken as an argument value: write password "
                                            "(without =) and set TARVEX_NEW_PASSWORD or use --new-password-file FILE.";
        const QString badDevice = "\"pump\" is neither a MAC address (such as D8:B0:4C:00:00:01) nor an IPv4 address.";
        const QString timeout = "--timeout takes milliseconds from 100 to 600000";
        const QString listUse = "use: tarvexctl list export FILE [--format json|csv] | list import FILE [--dry-run]";
        // Having no words and having only options give the same message, since --json alone does
        // not say what to do.
        QTest::newRow("no command") << QStringList{} << false << "no command given (see tarvexctl --help)";
        QTest::newRow("options only") << QStringList{"--json"} << false << "no command given (see tarvexctl --help)";
        QTest::newRow("unknown command") << QStringList{"blink"} << false
                                         << "unknown command \"blink\" (see tarvexctl --help)";
        // A mistake in the options themselves points to the general help, one about a certain
        // command to the help of that command.
        QTest::newRow("unknown option") << QStringList{"search", "--colour"} << false
                                        << "Unknown option 'colour'. (see tarvexctl --help)";
        QTest::newRow("value missing") << QStringList{"search", "--timeout"} << false
                                       << "Missing value after '--timeout'. (see tarvexctl --help)";
        // --save is a known option, but of set. Options are checked against the command, so it is
        // not silently ignored.
        QTest::newRow("option of another command") << QStringList{"search", "--save"} << false
                                                   << "--save is not an option of search (see tarvexctl search --help)";
        QTest::newRow("io option on info") << QStringList{"info", "--duty", "5"} << false
                                           << "--duty is not an option of info (see tarvexctl info --help)";
        QTest::newRow("search option on list") << QStringList{"list", "export", "a", "--interface", "eth0"} << false
                                               << "--interface is not an option of list (see tarvexctl list --help)";
        // image works on local files and so does not take the search options; the line is
        // otherwise complete, which leaves --timeout as the only reason.
        QTest::newRow("search option on image") << QStringList{"image", "www", "-o", "a.img", "--timeout", "500"}
                                                << false
                                                << "--timeout is not an option of image (see tarvexctl image --help)";
        // Both spellings are refused, before and after the command, with a message that names the
        // two accepted ways and leaves out the value.
        QTest::newRow("password option") << QStringList{"--password", "s3cret", "search"} << false << passwordArgument;
        QTest::newRow("password= option") << QStringList{"search", "--password=s3cret"} << false << passwordArgument;
        // The password is looked for before the command name is checked; otherwise the unknown
        // command would be reported first.
        QTest::newRow("password before unknown command") << QStringList{"blink", "--password=s3cret"} << false
                                                         << passwordArgument;
        QTest::newRow("new password as value") << QStringList{"set", "10.66.0.11", "password=s3cret"} << false
                                               << newPasswordArgument;
        // The bare word password is the right form, but the new value must then come from the
        // environment, which is empty here, or from a file.
        QTest::newRow("new password missing") << QStringList{"set", "10.66.0.11", "password"} << false
                                              << newPasswordArgument;
        // The words are right and only the file is absent, so this is a local error with exit code
        // 4.
        QTest::newRow("new password file missing")
            << QStringList{"set", "10.66.0.11", "password", "--new-password-file", "/nonexistent/npw"} << true
            << "Cannot read /nonexistent/npw: No such file or directory";
        QTest::newRow("set without device") << QStringList{"set"} << false << "set needs a DEVICE (see tarvexctl set --help)";
        QTest::newRow("set bad device") << QStringList{"set", "pump", "name=A"} << false << badDevice;
        QTest::newRow("set without fields") << QStringList{"set", "10.66.0.11"} << false
                                            << "set needs at least one FIELD=VALUE (see tarvexctl set --help)";
        // Only password may stand without an equals sign; a bare name is refused.
        QTest::newRow("set not FIELD=VALUE") << QStringList{"set", "10.66.0.11", "name"} << false
                                             << "\"name\" is not FIELD=VALUE (see tarvexctl set --help)";
        // There is an equals sign but nothing in front of it, which is refused like a missing one.
        QTest::newRow("set without FIELD") << QStringList{"set", "10.66.0.11", "=x"} << false
                                           << "\"=x\" is not FIELD=VALUE (see tarvexctl set --help)";
        // name=A is valid, yet the whole line is refused: one bad field is enough. The list of
        // fields in the message includes password, although its value cannot be given here.
        QTest::newRow("set unknown field")
            << QStringList{"set", "10.66.0.11", "name=A", "colour=red"} << false
            << "Unknown field \"colour\": use name, dhcp, ip, gateway, mask, http-port, upnp-port, id, id-type, user or password.";
        // The message quotes the value and says what would be accepted.
        QTest::newRow("set bad value") << QStringList{"set", "10.66.0.11", "dhcp=maybe"} << false
                                       << "The value \"maybe\" of dhcp is not valid: on or off";
        QTest::newRow("info without device") << QStringList{"info"} << false << "use: tarvexctl info DEVICE";
        QTest::newRow("info bad device") << QStringList{"info", "pump"} << false << badDevice;
        QTest::newRow("info two devices") << QStringList{"info", "10.66.0.11", "10.66.0.12"} << false
                                          << "use: tarvexctl info DEVICE";
        QTest::newRow("restart without device") << QStringList{"restart"} << false << "use: tarvexctl restart DEVICE";
        QTest::newRow("restart bad device") << QStringList{"restart", "pump"} << false << badDevice;
        QTest::newRow("search with a word") << QStringList{"search", "extra"} << false
                                            << "use: tarvexctl search [--timeout MS] [--interface NAME]...";
        QTest::newRow("io without device") << QStringList{"io"} << false << "io needs a DEVICE (see tarvexctl io --help)";
        QTest::newRow("io bad device") << QStringList{"io", "pump", "status"} << false << badDevice;
        QTest::newRow("io unknown action") << QStringList{"io", "10.66.0.11", "blink"} << false
                                           << "unknown io action \"blink\": use status, out, all, pwm, config or watch";
        // The same limit as in a plan step, checked before anything is sent: no command is made.
        QTest::newRow("io duty out of range") << QStringList{"io", "10.66.0.11", "pwm", "1", "--duty", "101"} << false
                                              << "--duty takes a percentage from 0 to 100";
        // --interval is an option of io, so the check by command lets it through; it is the action
        // status that does not fit.
        QTest::newRow("io interval without watch") << QStringList{"io", "10.66.0.11", "status", "--interval", "100"}
                                                   << false << "--interval belongs to \"io DEVICE watch\"";
        QTest::newRow("image without folder") << QStringList{"image"} << false << "use: tarvexctl image FOLDER -o FILE";
        QTest::newRow("image without -o") << QStringList{"image", "www"} << false
                                          << "image needs -o FILE (see tarvexctl image --help)";
        QTest::newRow("image two folders") << QStringList{"image", "www", "more", "-o", "a.img"} << false
                                           << "use: tarvexctl image FOLDER -o FILE";
        QTest::newRow("upload without folder") << QStringList{"upload", "10.66.0.11"} << false
                                               << "use: tarvexctl upload DEVICE FOLDER|FILE";
        QTest::newRow("upload bad device") << QStringList{"upload", "pump", "www"} << false << badDevice;
        QTest::newRow("apply without plan") << QStringList{"apply"} << false << "use: tarvexctl apply PLAN.json";
        QTest::newRow("apply two plans") << QStringList{"apply", "a.json", "b.json"} << false
                                         << "use: tarvexctl apply PLAN.json";
        QTest::newRow("list without action") << QStringList{"list"} << false << listUse;
        QTest::newRow("list export without file") << QStringList{"list", "export"} << false << listUse;
        QTest::newRow("list unknown action") << QStringList{"list", "remove", "a.csv"} << false << listUse;
        QTest::newRow("list export two files") << QStringList{"list", "export", "a", "b"} << false << listUse;
        // The path is not touched for this: the format is checked while the line is read.
        QTest::newRow("list export bad format") << QStringList{"list", "export", "a.csv", "--format", "xml"} << false
                                                << "--format takes json or csv";
        QTest::newRow("list export dry run")
            << QStringList{"list", "export", "a.csv", "--dry-run"} << false
            << "--dry-run is an option of list import (see tarvexctl list --help)";
        QTest::newRow("list import format")
            << QStringList{"list", "import", "a.csv", "--format", "json"} << false
            << "--format is an option of list export; import tells the format from the file";
        // 5 is below the lower limit of 100, 600001 is one above the upper limit, and abc gets the
        // same message as both.
        QTest::newRow("timeout too short") << QStringList{"search", "--timeout", "5"} << false << timeout;
        QTest::newRow("timeout not a number") << QStringList{"search", "--timeout", "abc"} << false << timeout;
        QTest::newRow("timeout too long") << QStringList{"info", "--timeout", "600001", "10.66.0.11"} << false << timeout;
        // The common options are read before the command's words.
        QTest::newRow("timeout before the device") << QStringList{"info", "--timeout", "5"} << false << timeout;
        QTest::newRow("password file missing") << QStringList{"--password-file", "/nonexistent/pw", "search"} << true
                                               << "Cannot read /nonexistent/pw: No such file or directory";
        // An option with an equals sign and nothing after it counts as given without a file, not
        // as left out.
        QTest::newRow("traffic log without file") << QStringList{"search", "--traffic-log="} << false
                                                  << "--traffic-log needs a file (see tarvexctl --help)";
    }
    void commandLineErrors()
    {
        QFETCH(QStringList, words);
        QFETCH(bool, local);
        QFETCH(QString, error);
        FakeSocketFactory sockets;
        CtlContext context(sockets);
        const CtlCommandLine::Outcome out = parse(context, words);
        // A refusal must stand alone: no command to run and no text to print beside the error.
        QVERIFY(!out.command);
        QVERIFY(out.print.isEmpty());
        QCOMPARE(out.usageError, error);
        QCOMPARE(out.localError, local);
        // What followed a password option is never repeated.
        QVERIFY(!out.usageError.contains(QLatin1String("s3cret")));
        // Scripts can rely on an error being a single line.
        QVERIFY(!out.usageError.contains(QLatin1Char('\n')));
    }

    // The line each command accepts makes that command; the common options
    // land in the context.
    void commandsMade_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("command"); // class name
        QTest::addColumn<bool>("json");
        // 2000 is the value without --timeout.
        QTest::addColumn<int>("collectMs");
        QTest::newRow("search") << QStringList{"search"} << "SearchCommand" << false << 2000;
        // 100 is the lowest timeout accepted. --interface may be repeated, and both names must
        // reach the context in the order given.
        QTest::newRow("search, options")
            << QStringList{"--json", "search", "--timeout", "100", "--interface", "eth0", "--interface", "eth1"}
            << "SearchCommand" << true << 100;
        QTest::newRow("info") << QStringList{"info", "10.66.0.11"} << "InfoCommand" << false << 2000;
        // 600000 is the highest timeout accepted; the error rows above try the values just
        // outside.
        QTest::newRow("restart") << QStringList{"restart", "d8b04c000001", "--timeout", "600000"} << "RestartCommand"
                                 << false << 600000;
        QTest::newRow("set") << QStringList{"set", "10.66.0.11", "name=Pump", "ip=10.66.0.21"} << "SetCommand" << false
                             << 2000;
        // --save makes a complete line without any field, while the same line without it is
        // refused for having none.
        QTest::newRow("set, save only") << QStringList{"set", "10.66.0.11", "--save"} << "SetCommand" << false << 2000;
        QTest::newRow("io status") << QStringList{"io", "10.66.0.11"} << "IoCommand" << false << 2000;
        QTest::newRow("io pwm") << QStringList{"io", "10.66.0.11", "pwm", "1", "--duty", "40", "--freq", "1000"}
                                << "IoCommand" << false << 2000;
        // -json with one dash is taken as the long option, not as four short ones.
        QTest::newRow("io watch") << QStringList{"-json", "io", "10.66.0.11", "watch", "--interval", "100"}
                                  << "IoCommand" << true << 2000;
        QTest::newRow("image") << QStringList{"image", "www", "--output", "a.img"} << "ImageCommand" << false << 2000;
        QTest::newRow("upload") << QStringList{"upload", "10.66.0.11", "www"} << "UploadCommand" << false << 2000;
        QTest::newRow("apply") << QStringList{"apply", "plan.json"} << "ApplyCommand" << false << 2000;
        // The format is accepted in upper case as well.
        QTest::newRow("list export") << QStringList{"list", "export", "a.csv", "--format", "CSV"} << "ListExportCommand"
                                     << false << 2000;
        QTest::newRow("list import") << QStringList{"list", "import", "a.csv", "--dry-run"} << "ListImportCommand"
                                     << false << 2000;
    }
    void commandsMade()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, command);
        QFETCH(bool, json);
        QFETCH(int, collectMs);
        FakeSocketFactory sockets;
        CtlContext context(sockets);
        const CtlCommandLine::Outcome out = parse(context, words);
        QVERIFY2(out.usageError.isEmpty(), qPrintable(out.usageError));
        QVERIFY(out.print.isEmpty());
        QVERIFY(out.command);
        // The class name comes from the meta object, so a command class without its own Q_OBJECT
        // would report the name of its base class and fail here.
        QCOMPARE(QString::fromLatin1(out.command->metaObject()->className()), command);
        QCOMPARE(context.json, json);
        QCOMPARE(context.collectMs, collectMs);
        // Only one row names interfaces, so eth0 among the words is enough to tell that both are
        // expected; the other rows must leave the list empty.
        const QStringList interfaces = words.contains(QStringLiteral("eth0"))
                                           ? QStringList{QStringLiteral("eth0"), QStringLiteral("eth1")}
                                           : QStringList();
        QCOMPARE(context.interfaces, interfaces);
    }

    void helpAndVersion_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("expected");
        // Only a piece of each text is looked for here, so rewording the rest of it does not break
        // these rows.
        QTest::newRow("help") << QStringList{"--help"} << "Usage: tarvexctl [options] COMMAND";
        QTest::newRow("command help") << QStringList{"io", "--help"} << "Usage: tarvexctl io DEVICE";
        QTest::newRow("help command") << QStringList{"help", "set"} << "Usage: tarvexctl set DEVICE";
        QTest::newRow("version") << QStringList{"--version"} << "tarvexctl ";
        QTest::newRow("completion") << QStringList{"--completion-words", "io"} << "--duty";
        QTest::newRow("man page") << QStringList{"--man-page"} << ".TH TARVEXCTL 1";
    }
    void helpAndVersion()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, expected);
        FakeSocketFactory sockets;
        CtlContext context(sockets);
        const CtlCommandLine::Outcome out = parse(context, words);
        QVERIFY(!out.command);
        QVERIFY(out.usageError.isEmpty());
        // On failure only the first 200 characters are shown, as the manual page would flood the
        // report.
        QVERIFY2(out.print.contains(expected), qPrintable(out.print.left(200)));
    }

    // --traffic-log: the command's frames go to the file, whether the
    // engine was made before the file was opened or after; a file that
    // cannot be opened is the local error's line.
    void trafficLogOfTheCommand_data()
    {
        // The log has to reach an engine that already exists as well as one made later, so both
        // orders are run.
        QTest::addColumn<bool>("engineFirst");
        QTest::newRow("engine made after") << false;
        QTest::newRow("engine made before") << true;
    }
    void trafficLogOfTheCommand()
    {
        QFETCH(bool, engineFirst);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString log = dir.filePath(QStringLiteral("t.log"));
        FakeSocketFactory sockets;
        CtlContext context(sockets);
        // Parsing only stores the path; the file is opened by openTrafficLog().
        QVERIFY(parse(context, {"--traffic-log", log, "search"}).command);
        QCOMPARE(context.trafficLog, log);
        // engine() is called just to bring the engine into being before the log is open.
        if (engineFirst)
            context.engine();
        QString error;
        QVERIFY2(context.openTrafficLog(&error), qPrintable(error));
        QVERIFY(QFileInfo::exists(log));
        // The socket is opened before the search starts, so that the discovery frame has somewhere
        // to go and is logged.
        QVERIFY(context.openUdp(&error));
        context.engine().discovery().startSearch();
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is read while the context still has it open, so a line must be written out as
        // soon as its frame is sent.
        const QByteArray text = file.readAll();
        // The line holds protocol, direction, target and the bytes in hex with a space after each.
        // The time in front of it varies, so it is left out of the comparison.
        QVERIFY2(text.contains("  UDP >  255.255.255.255:1901   FF 01 01 02 \n"), text.constData());
        // One frame gives one line; an engine connected to the log twice would write two.
        QCOMPARE(text.count('\n'), 1);

        // The path is an existing folder, which cannot be opened as a file. Parsing still
        // succeeds, so the error shows only on opening.
        CtlContext refused(sockets);
        QVERIFY(parse(refused, {"--traffic-log", dir.path(), "search"}).command);
        QVERIFY(!refused.openTrafficLog(&error));
        // The text stops at the bracket because the reason that follows is worded by the system.
        QVERIFY2(error.startsWith(QStringLiteral("Cannot open the traffic log %1 (").arg(dir.path())), qPrintable(error));

        // Without the option nothing is opened, and that is no error.
        CtlContext none(sockets);
        QVERIFY(parse(none, {"search"}).command);
        QVERIFY(none.openTrafficLog(&error));
        QVERIFY(none.trafficLog.isEmpty());
    }

    void credentials()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("pw")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Has a CRLF and a second line on purpose: only the first line is the password, without
        // its line end.
        file.write("fromfile\r\nsecond line\n");
        // Closing writes the buffered bytes out, so that parse() can read them.
        file.close();
        FakeSocketFactory sockets;

        CtlContext defaults(sockets);
        // Neither option, file nor variable is given, so both values are the built-in ones.
        QVERIFY(parse(defaults, {"search"}).command);
        QCOMPARE(defaults.userName, QStringLiteral("admin"));
        QCOMPARE(defaults.password, QStringLiteral("tesvo"));

        QProcessEnvironment env;
        env.insert(QStringLiteral("TARVEX_PASSWORD"), QStringLiteral("fromenv"));
        CtlContext fromEnv(sockets);
        // --user comes from the line and the password from the environment; the two are found
        // independently.
        QVERIFY(parse(fromEnv, {"--user", "op", "search"}, env).command);
        QCOMPARE(fromEnv.userName, QStringLiteral("op"));
        QCOMPARE(fromEnv.password, QStringLiteral("fromenv"));

        // The file named on the line wins over the environment.
        CtlContext fromFile(sockets);
        // The same environment is passed again, so the file's value can only appear if it takes
        // precedence.
        QVERIFY(parse(fromFile, {"search", "--password-file", file.fileName()}, env).command);
        QCOMPARE(fromFile.password, QStringLiteral("fromfile"));
    }

    void language_data()
    {
        QTest::addColumn<QByteArray>("ini");    // empty: no program.ini
        QTest::addColumn<QByteArray>("lang");   // empty: no lang.txt
        QTest::addColumn<QString>("expected");  // start of lang_Cli_Interrupted
        QTest::newRow("no files: English") << QByteArray() << QByteArray() << "Stopped.";
        // A program.ini without the Language key counts as English, the same as no file at all.
        QTest::newRow("no Language key: English") << QByteArray("[System]\r\nGPIOPort=8899\r\n") << QByteArray() << "Stopped.";
        QTest::newRow("Chinese selected") << QByteArray("[System]\r\nLanguage=1\r\n") << QByteArray() << QStringLiteral("已停止。");
        QTest::newRow("English selected") << QByteArray("[System]\r\nLanguage=0\r\n") << QByteArray() << "Stopped.";
        // The fields of a line are the key, the Chinese text and the English text. Language=0
        // selects English, so the third field, Halted., replaces the built-in Stopped.
        QTest::newRow("lang.txt overrides")
            << QByteArray("[System]\r\nLanguage=0\r\n")
            << QByteArray("; texts\r\nlang_Cli_Interrupted|停|Halted.\r\n") << "Halted.";
    }
    void language()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, lang);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The lambda returns nothing, as QVERIFY leaves the function it stands in with a plain
        // return.
        const auto put = [&dir](const char *name, const QByteArray &bytes) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        // An empty column means the file is not created at all, which is a different case from an
        // empty file.
        if (!ini.isEmpty())
            put("program.ini", ini);
        if (!lang.isEmpty())
            put("lang.txt", lang);
        CtlTexts texts;
        texts.load(dir.path());
        QCOMPARE(texts.text("lang_Cli_Interrupted"), expected);
        // Only read: no file appears and none changes.
        QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("lang.txt"))), !lang.isEmpty());
        QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("program.ini"))), !ini.isEmpty());
        if (!ini.isEmpty()) {
            QFile f(dir.filePath(QStringLiteral("program.ini")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), ini);
        }
    }

    void printerJsonAndLines()
    {
        QBuffer out, err;
        // QBuffer takes no bytes until it is opened for writing, so each one is opened before a
        // printer uses it.
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        // The third argument selects JSON; the printer further down passes false there and writes
        // plain lines.
        CtlPrinter json(out, err, true, false);
        CommandResult failed = CommandResult::failure(ExitCode::NotFound, QStringLiteral("gone"));
        // A note has no place in JSON mode: it must appear neither in the document nor on the
        // error stream, which below holds the failure line alone.
        json.note(QStringLiteral("not in a document"));
        json.result(failed);
        const QJsonObject doc = QJsonDocument::fromJson(out.data()).object();
        // The fallback of true makes a document without the ok key fail here instead of passing as
        // false.
        QCOMPARE(doc.value(QStringLiteral("ok")).toBool(true), false);
        // ExitCode::NotFound is 3, and the document repeats the code the process would end with.
        QCOMPARE(doc.value(QStringLiteral("exit")).toInt(), 3);
        QCOMPARE(doc.value(QStringLiteral("error")).toString(), QStringLiteral("gone"));
        // The error goes to both streams: as a field of the document for scripts, as a line for
        // people.
        QCOMPARE(err.data(), QByteArray("tarvexctl: gone\n"));

        QBuffer out2, err2;
        out2.open(QIODevice::WriteOnly);
        err2.open(QIODevice::WriteOnly);
        CtlPrinter text(out2, err2, false, false);
        // A percentage is printed when it enters a new group of ten: 1 is the first, 5 is in the
        // same group, 12 opens the next, 19 does not, and 20, 55 and 100 each do.
        for (int p : {1, 5, 12, 19, 20, 55, 100})
            text.progress(p);
        QCOMPARE(err2.data(), QByteArray("progress 1%\nprogress 12%\nprogress 20%\nprogress 55%\nprogress 100%\n"));
        CommandResult ok;
        ok.lines << QStringLiteral("a") << QStringLiteral("b");
        text.result(ok);
        // The result's lines go to standard output, the progress only to the error stream, so a
        // redirected result stays free of it.
        QCOMPARE(out2.data(), QByteArray("a\nb\n"));
    }

    void webImageReadBack()
    {
        QTemporaryDir dir;
        // Makes site and img in one step; opening a file for writing does not create the folders
        // above it.
        QDir(dir.path()).mkpath(QStringLiteral("site/img"));
        const auto put = [&dir](const char *name, const QByteArray &bytes) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        put("site/index.html", "<html></html>");
        // A file in a subfolder beside one at the top, so that the directory of the image has more
        // than a single level to walk.
        put("site/img/a.png", QByteArray(700, 'p'));
        const WebImageResult built = makeWebImage(dir.filePath(QStringLiteral("site")));
        QVERIFY(built.ok());
        const WebImageCheck check = checkWebImage(built.webImage);
        QVERIFY2(check.ok, qPrintable(check.error));
        // The check finds the entries from the image bytes alone; their number, order, names and
        // sizes must be those makeWebImage() reported when it built them.
        QCOMPARE(check.entries.size(), built.files.size());
        for (int i = 0; i < check.entries.size(); ++i) {
            QCOMPARE(check.entries.at(i).name, built.files.at(i).writeFileName);
            QCOMPARE(check.entries.at(i).dataSize, built.files.at(i).entry.dataSize);
        }

        // Spoilt images are refused, each for its own reason.
        QByteArray loop = built.webImage;
        // The image starts with a little-endian 32-bit address of a directory entry. Addresses
        // count from WebImageBase, so subtracting it gives the offset in the byte array.
        const auto first = readStruct(loop, qsizetype(qFromLittleEndian<quint32>(loop.constData()) - WebImageBase));
        QVERIFY(first);
        ImageDirEntry selfLoop = *first;
        // The entry now names its own address as the next one to visit; following it without a
        // check would never end.
        selfLoop.lastAddr = qFromLittleEndian<quint32>(loop.constData());
        // Written back over the same entry, so the size of the image and the rest of its bytes
        // stay as they were.
        QVERIFY(writeStruct(loop, qsizetype(selfLoop.lastAddr - WebImageBase), selfLoop));
        QVERIFY(checkWebImage(loop).error.contains(QLatin1String("loops")));
        QByteArray outside = built.webImage;
        // Changes the lowest and the highest byte of the start address, as it is stored
        // little-endian. With 7F on top it points far behind the end of the image.
        outside[0] = char(0xFF);
        outside[3] = char(0x7F);
        QVERIFY(!checkWebImage(outside).ok);
        // One byte above the largest size allowed, which is refused whatever the content.
        QVERIFY(!checkWebImage(QByteArray(WebImageMaxSize + 1, 0)).ok);
        // Five bytes hold the start address but no complete directory entry, and must be refused
        // without reading past the end.
        QVERIFY(!checkWebImage(QByteArray("short")).ok);
        // Long enough to be read, but all zeros: the start address is 0 and leads to no valid
        // entry.
        QVERIFY(!checkWebImage(QByteArray(64, 0)).ok);
    }
};

QTEST_GUILESS_MAIN(TestCtlParsing)
#include "tst_ctlparsing.moc"
