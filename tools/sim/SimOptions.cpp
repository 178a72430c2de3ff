/*
 * Turns the command line into a filled TSimOptions and runs the one-line commands that change a
 * simulated device while it is up. ParseSimOptions() declares the options, parses them and applies
 * them one after another through small parsers that check range and format; the first failure ends
 * the work with a message in error. Order matters there: channel counts are read before the lists
 * that name channels. RunSimCommand() shares no state with the parsing and works directly on the
 * device it is given.
 */
#include "SimOptions.h"

#include "SimUpgrade.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace sim {

namespace {

// Accepts decimal text from min to max, both included. out is written on success alone, so a
// caller can preload it with a default and still find it there after bad text.
bool parseInt(const QString &text, int min, int max, int &out)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || v < min || v > max)
        return false;
    out = v;
    return true;
}

// "1,3,5": 1-based channels switched on at power-on.
bool parseChannels(const QString &text, int max, QList<bool> &states)
{
    // The list gets max entries, all off, before any item is read, so an empty text means every
    // channel off. With max 8, "1,3" switches on entries 0 and 2.
    states = QList<bool>(max, false);
    if (text.trimmed().isEmpty())
        return true;
    for (const QString &item : text.split(QLatin1Char(','))) {
        int ch = 0;
        // The split keeps empty items, so "1,,3" fails here. The range check also keeps ch - 1
        // inside the list.
        if (!parseInt(item.trimmed(), 1, max, ch))
            return false;
        states[ch - 1] = true;
    }
    return true;
}

// "50@1000,25@14000": duty in percent at a frequency, channel 1 first.
bool parsePWM(const QString &text, QList<PwmRecord> &pwm)
{
    pwm.clear();
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split(QLatin1Char('@'));
        int duty = 0;
        // An entry without "@" keeps this frequency: "50@1000,25" gives 50 percent at 1000 and 25
        // percent at DefaultPWMFrequency.
        int freq = DefaultPWMFrequency;
        if (parts.size() > 2 || !parseInt(parts.at(0), 0, 100, duty))
            return false;
        if (parts.size() == 2 && !parseInt(parts.at(1), 0, 65535, freq))
            return false;
        pwm.append(PwmRecord::make(quint8(duty), quint16(freq)));
    }
    // One entry too many makes the whole list invalid. An empty text gives an empty list, which
    // passes.
    return pwm.size() <= MaxPWMs;
}

} // namespace

bool ParseMAC(const QString &text, Bytes6 &mac)
{
    QString hex = text;
    // Separators are dropped wherever they stand, so the spaced, colon, dash and plain forms all
    // reduce to the same 12 digits.
    hex.remove(QRegularExpression(QStringLiteral("[\\s:-]")));
    if (hex.size() != 12)
        return false;
    // Filled as a copy: a bad pair halfway through leaves mac as it was.
    Bytes6 out{};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        // Two digits make a byte. For D8B04C000001, i = 1 takes "B0" from position 2 and stores
        // 176.
        out[i] = quint8(hex.mid(2 * i, 2).toUInt(&ok, 16));
        if (!ok)
            return false;
    }
    mac = out;
    return true;
}

bool ParseIP(const QString &text, Bytes4 &ip)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    Bytes4 out{};
    for (int i = 0; i < 4; ++i) {
        int v = 0;
        if (!parseInt(parts.at(i), 0, 255, v))
            return false;
        out[i] = quint8(v);
    }
    ip = out;
    return true;
}

bool ParseCodeSet(const QString &text, TCodeSet &set)
{
    // Collected apart from set. Success replaces the earlier content as a whole, failure leaves it
    // alone.
    TCodeSet out;
    for (QString item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        item = item.trimmed();
        // "all" may stand beside single codes. The loop goes on after it, so a bad code later in
        // the text still fails.
        if (item.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
            out.all = true;
            continue;
        }
        // The prefix is optional: "7e" and "0x7E" both give 126. A bare "0x" leaves an empty item,
        // which is refused below.
        if (item.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            item = item.mid(2);
        bool ok = false;
        const uint code = item.toUInt(&ok, 16);
        if (!ok || item.isEmpty() || code > 0xFF)
            return false;
        out.codes.insert(quint8(code));
    }
    // An empty text, or one of commas alone, names no code and is refused.
    if (out.isEmpty())
        return false;
    set = out;
    return true;
}

bool ParseCountsReplies(const QString &text, QList<QByteArray> &replies)
{
    QList<QByteArray> out;
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString hex = item.trimmed();
        // fromHex() skips characters that are not hex digits, so its result alone does not prove
        // the text well formed; the pattern below checks the digits themselves. "FE0A0C02" becomes
        // FE, 10, 12, 2.
        const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
        // The size tests stand before at(0), which needs a byte to read. TSimServer::pushCounts()
        // reads bytes 1 to 3 of each reply and relies on the length of four enforced here.
        if (hex.size() != 8 || bytes.size() != 4 || quint8(bytes.at(0)) != 0xFE
            || !QRegularExpression(QStringLiteral("^[0-9A-Fa-f]{8}$")).match(hex).hasMatch())
            return false;
        out.append(bytes);
    }
    if (out.isEmpty())
        return false;
    replies = out;
    return true;
}

// Values go into o as they pass, so after a false return o can be partly filled. A request for
// help returns true with o untouched; the caller tells it from a normal start by helpText.
bool ParseSimOptions(const QStringList &args, TSimOptions &o, QString &error, QString *helpText)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Simulates one Tarvex controller (or, with --module, one module of the other family) on the LAN.\n"
        "Run it only inside the test LAN's network namespaces."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Device name (16 bytes at most)."), QStringLiteral("NAME"));
    const QCommandLineOption mac(QStringLiteral("mac"), QStringLiteral("MAC address, e.g. D8:B0:4C:00:00:01."), QStringLiteral("MAC"));
    const QCommandLineOption ip(QStringLiteral("ip"), QStringLiteral("Address to announce (default: the first IPv4 address here)."), QStringLiteral("ADDRESS"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("User name (default admin)."), QStringLiteral("USER"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Password (default tesvo)."), QStringLiteral("PASSWORD"));
    const QCommandLineOption outputs(QStringLiteral("outputs"), QStringLiteral("Number of outputs (default 8)."), QStringLiteral("N"));
    const QCommandLineOption inputs(QStringLiteral("inputs"), QStringLiteral("Number of inputs (default 8)."), QStringLiteral("N"));
    const QCommandLineOption pwms(QStringLiteral("pwms"), QStringLiteral("Number of PWM channels (default 2)."), QStringLiteral("N"));
    const QCommandLineOption http(QStringLiteral("http-port"), QStringLiteral("HTTP port in the parameter block (default 80)."), QStringLiteral("PORT"));
    const QCommandLineOption upnp(QStringLiteral("upnp-port"), QStringLiteral("UPNP port in the parameter block (default 8000)."), QStringLiteral("PORT"));
    const QCommandLineOption id(QStringLiteral("id"), QStringLiteral("Device ID (default 1)."), QStringLiteral("ID"));
    const QCommandLineOption idType(QStringLiteral("id-type"), QStringLiteral("Device ID type (default 0)."), QStringLiteral("TYPE"));
    const QCommandLineOption dhcp(QStringLiteral("dhcp"), QStringLiteral("Report DHCP instead of a static address."));
    const QCommandLineOption outputsOn(QStringLiteral("outputs-on"), QStringLiteral("Outputs ON at start, e.g. 1,3."), QStringLiteral("LIST"));
    const QCommandLineOption inputsOn(QStringLiteral("inputs-on"), QStringLiteral("Inputs ON at start, e.g. 2,4."), QStringLiteral("LIST"));
    const QCommandLineOption pwm(QStringLiteral("pwm"), QStringLiteral("PWM channels at start, DUTY@FREQUENCY each, e.g. 50@1000,25@14000."), QStringLiteral("LIST"));
    const QCommandLineOption gpioPort(QStringLiteral("gpio-port"), QStringLiteral("TCP port of the I/O protocol (default 8899)."), QStringLiteral("PORT"));
    const QCommandLineOption module(QStringLiteral("module"), QStringLiteral("Act as a module of the other family with this name: answer only the discovery keyword on UDP 48899."), QStringLiteral("NAME"));
    const QCommandLineOption imageOut(QStringLiteral("image-out"), QStringLiteral("Write each received web image that passes the layout check here."), QStringLiteral("FILE"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("JSON line per frame received and sent (passwords masked)."), QStringLiteral("FILE"));
    const QCommandLineOption control(QStringLiteral("control"), QStringLiteral("Read control commands (input 3 on, output 2 off, status, quit) from stdin (-) or from a FIFO made at this path."), QStringLiteral("PATH"));
    const QCommandLineOption muteTcp(QStringLiteral("mute-tcp"), QStringLiteral("Accept TCP connections and data but never answer."));
    const QCommandLineOption muteUdp(QStringLiteral("mute-udp"), QStringLiteral("Never answer UDP frames."));
    const QCommandLineOption busy(QStringLiteral("busy"), QStringLiteral("Answer these I/O requests (hex codes or all) with busy 7F 7F."), QStringLiteral("CODES"));
    const QCommandLineOption fail(QStringLiteral("fail"), QStringLiteral("Answer these I/O requests (hex codes or all) with failure 00 00."), QStringLiteral("CODES"));
    const QCommandLineOption split(QStringLiteral("split-reply"), QStringLiteral("Write every TCP reply in two pieces, --reply-gap apart."));
    const QCommandLineOption slow(QStringLiteral("slow"), QStringLiteral("Delay every answer by MS milliseconds."), QStringLiteral("MS"));
    const QCommandLineOption gap(QStringLiteral("reply-gap"), QStringLiteral("Pause between TCP replies queued on one connection (default 50)."), QStringLiteral("MS"));
    const QCommandLineOption quiet(QStringLiteral("block-quiet"), QStringLiteral("Silence after which a short upgrade block is taken as the last (default 200)."), QStringLiteral("MS"));
    const QCommandLineOption flip(QStringLiteral("flip-input-every"), QStringLiteral("Toggle the next input every MS milliseconds, round robin."), QStringLiteral("MS"));
    const QCommandLineOption garbage(QStringLiteral("garbage-tcp"), QStringLiteral("Stream BYTES random bytes on each I/O connection (at most %1) and answer nothing.").arg(MaxGarbageTcpBytes), QStringLiteral("BYTES"));
    const QCommandLineOption push(QStringLiteral("push-counts"), QStringLiteral("Push these counts replies unasked on each I/O connection, in turn, e.g. FEFFFFFF,FE0A0C02 (at most %1 a connection).").arg(MaxPushesPerConnection), QStringLiteral("LIST"));
    const QCommandLineOption pushEvery(QStringLiteral("push-every"), QStringLiteral("Pause before each pushed counts reply (default 300)."), QStringLiteral("MS"));
    const QCommandLineOption dropAfter(QStringLiteral("upgrade-drop-after"), QStringLiteral("Close the upgrade connection once N blocks have arrived, without acknowledging the last."), QStringLiteral("N"));
    const QCommandLineOption vanishAfter(QStringLiteral("upgrade-vanish-after"), QStringLiteral("End the simulator at once, without a word, once N upgrade blocks have arrived."), QStringLiteral("N"));
    p.addOptions({help, name, mac, ip, user, password, outputs, inputs, pwms, http, upnp, id, idType, dhcp,
                  outputsOn, inputsOn, pwm, gpioPort, module, imageOut, log, control, muteTcp, muteUdp,
                  busy, fail, split, slow, gap, quiet, flip, garbage, push, pushEvery, dropAfter, vanishAfter});

    // parse() reports problems and leaves the rest to the caller, whereas process() would print
    // and end the program by itself.
    if (!p.parse(args)) {
        error = p.errorText();
        return false;
    }
    if (!p.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument: %1").arg(p.positionalArguments().constFirst());
        return false;
    }
    // Help comes before any value is checked, so "--help --outputs x" still returns the help text.
    // Unknown options and stray arguments have already been refused above.
    if (p.isSet(help)) {
        if (helpText)
            *helpText = p.helpText();
        return true;
    }

    // Returns false so that a failed check can end in "return bad(...)". constLast() picks the
    // long name of the option, the last one it was declared with.
    const auto bad = [&error](const QCommandLineOption &opt, const QString &value) {
        error = QStringLiteral("bad value for --%1: %2").arg(opt.names().constLast(), value);
        return false;
    };
    // An absent option succeeds and leaves out at its default. With "--slow 70000", parseInt()
    // fails against the limit of 60000 and bad() supplies both the message and the false result.
    const auto intOpt = [&](const QCommandLineOption &opt, int min, int max, int &out) {
        return !p.isSet(opt) || parseInt(p.value(opt), min, max, out) || bad(opt, p.value(opt));
    };
    // parseInt() writes an int, so the value passes through v; the bound of 65535 makes the cast
    // back lossless. It serves the device ID too, which is also a quint16.
    const auto portOpt = [&](const QCommandLineOption &opt, int min, quint16 &out) {
        int v = out;
        if (!intOpt(opt, min, 65535, v))
            return false;
        out = quint16(v);
        return true;
    };

    // A reference, so the checks below write straight into o.device.
    TSimConfig &d = o.device;
    if (p.isSet(name)) {
        d.name = p.value(name);
        if (d.name.size() > 16)
            return bad(name, d.name);
    }
    if (p.isSet(mac) && !ParseMAC(p.value(mac), d.mac))
        return bad(mac, p.value(mac));
    if (p.isSet(ip)) {
        if (!ParseIP(p.value(ip), d.ip))
            return bad(ip, p.value(ip));
        // Recorded separately because d.ip alone does not show whether the address came from the
        // command line.
        o.ipGiven = true;
    }
    if (p.isSet(user)) {
        d.user = p.value(user);
        if (d.user.size() > 6)
            return bad(user, d.user);
    }
    if (p.isSet(password)) {
        d.password = p.value(password);
        if (d.password.size() > 6) {
            // Written out here instead of through bad(), which would quote the value and so put
            // the password into the error text.
            error = QStringLiteral("bad value for --password: longer than 6 characters");
            return false;
        }
    }
    // The counts must be settled before --outputs-on and --inputs-on are read, because they are
    // the upper limits for those lists.
    if (!intOpt(outputs, 0, MaxOutputs, d.outputs) || !intOpt(inputs, 0, MaxInputs, d.inputs)
        || !intOpt(pwms, 0, MaxPWMs, d.pwms))
        return false;
    if (!portOpt(http, 0, d.httpPort) || !portOpt(upnp, 0, d.upnpPort) || !portOpt(id, 0, d.deviceId))
        return false;
    // Goes through an int for parseInt(); the range 0 to 255 makes the cast to quint8 lossless.
    int type = d.idType;
    if (!intOpt(idType, 0, 255, type))
        return false;
    d.idType = quint8(type);
    d.staticIP = !p.isSet(dhcp);
    // Without the option the state list stays as the configuration had it. With "--outputs 4
    // --outputs-on 5" the list is refused, as 5 is beyond the count.
    if (p.isSet(outputsOn) && !parseChannels(p.value(outputsOn), d.outputs, d.outputStates))
        return bad(outputsOn, p.value(outputsOn));
    if (p.isSet(inputsOn) && !parseChannels(p.value(inputsOn), d.inputs, d.inputStates))
        return bad(inputsOn, p.value(inputsOn));
    if (p.isSet(pwm) && !parsePWM(p.value(pwm), d.pwm))
        return bad(pwm, p.value(pwm));
    if (p.isSet(busy) && !ParseCodeSet(p.value(busy), d.busy))
        return bad(busy, p.value(busy));
    if (p.isSet(fail) && !ParseCodeSet(p.value(fail), d.fail))
        return bad(fail, p.value(fail));

    // The minimum is 1 because listening on port 0 would let the system pick a port of its own.
    if (!portOpt(gpioPort, 1, o.gpioPort))
        return false;
    if (p.isSet(module)) {
        o.moduleName = p.value(module);
        // An empty name cannot be let through: TSimServer takes an empty moduleName to mean
        // controller mode.
        if (o.moduleName.isEmpty() || o.moduleName.contains(QLatin1Char(',')))
            return bad(module, o.moduleName);
    }
    // value() is empty for an absent option, and an empty string switches these three off: no
    // image is saved, no log is written and no control channel is opened.
    o.imageOut = p.value(imageOut);
    o.logFile = p.value(log);
    o.control = p.value(control);
    o.muteTcp = p.isSet(muteTcp);
    o.muteUdp = p.isSet(muteUdp);
    o.splitReply = p.isSet(split);
    // One minute, the ceiling for the delays. The input flip may go up to an hour, and 0 keeps it
    // off. The block silence needs at least 1 ms.
    const int maxMs = 60000;
    if (!intOpt(slow, 0, maxMs, o.slowMs) || !intOpt(gap, 0, maxMs, o.replyGapMs)
        || !intOpt(quiet, 1, maxMs, o.blockQuietMs) || !intOpt(flip, 0, 3600000, o.flipInputEveryMs))
        return false;
    if (p.isSet(garbage)) {
        bool ok = false;
        // Read as 64 bits to match the field. 0 is refused because it is the field's value for "no
        // garbage".
        o.garbageTcpBytes = p.value(garbage).toLongLong(&ok);
        if (!ok || o.garbageTcpBytes < 1 || o.garbageTcpBytes > MaxGarbageTcpBytes)
            return bad(garbage, p.value(garbage));
    }
    if (p.isSet(push) && !ParseCountsReplies(p.value(push), o.pushCounts))
        return bad(push, p.value(push));
    // The division drops a remainder, so one is added for a short last block: room for 2.5 blocks
    // would give 3.
    const int maxBlocks = ImageMaxSize / UpgradeBlockSize + 1;
    // The block counts start at 1, since 0 is the default that leaves these two faults off.
    if (!intOpt(pushEvery, 1, maxMs, o.pushEveryMs) || !intOpt(dropAfter, 1, maxBlocks, o.upgradeDropAfter)
        || !intOpt(vanishAfter, 1, maxBlocks, o.upgradeVanishAfter))
        return false;
    return true;
}

QString RunSimCommand(TSimDevice &device, const QString &line, bool *quit)
{
    // Case and extra blanks do not matter: "  Input 3  ON " is read as input, 3, on.
    const QStringList w = line.simplified().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.isEmpty())
        return QString();
    const QString &cmd = w.at(0);
    if (cmd == QLatin1String("quit") || cmd == QLatin1String("exit")) {
        // The flag is set here and not cleared for other commands, so the caller has to start it
        // as false.
        if (quit)
            *quit = true;
        return QStringLiteral("bye");
    }
    if (cmd == QLatin1String("status"))
        return device.stateText();
    // With the wrong number of words the command falls through to the list of commands at the end,
    // as "help" does.
    if ((cmd == QLatin1String("input") || cmd == QLatin1String("output")) && w.size() == 3) {
        bool ok = false;
        const int ch = w.at(1).toInt(&ok);
        const QString &what = w.at(2);
        const bool isInput = cmd == QLatin1String("input");
        const int count = isInput ? device.inputs() : device.outputs();
        // Checked before the device is touched, so it is asked for channels from 1 to count. With
        // a count of 0 every number is refused.
        if (!ok || ch < 1 || ch > count)
            return QStringLiteral("error: %1 %2 does not exist (1..%3)").arg(cmd, w.at(1)).arg(count);
        bool on = false;
        if (what == QLatin1String("on"))
            on = true;
        else if (what == QLatin1String("off"))
            on = false;
        else if (what == QLatin1String("toggle"))
            on = !(isInput ? device.input(ch) : device.output(ch));
        else
            return QStringLiteral("error: say on, off or toggle");
        // By now "toggle" has been resolved to a plain on or off from the current state.
        if (isInput)
            device.setInput(ch, on);
        else
            device.setOutput(ch, on);
        // The answer names the new state: "input 3 toggle" on an input that was off returns "input
        // 3 ON".
        return QStringLiteral("%1 %2 %3").arg(cmd).arg(ch).arg(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    }
    return QStringLiteral("commands: input N on|off|toggle, output N on|off|toggle, status, quit");
}

} // namespace sim
