/*
 * Checks the words and options of an io action and turns them into an IoRequest, without touching
 * a device. parseIoRequest does the checking for both sources; parseIoStep first separates options
 * from words for a plan's step and then hands over to it. Each refusal writes its reason to
 * *error, so error must not be null. Limits that depend on the device's own counts are left to
 * IoCommand.
 */
#include "IoRequestParser.h"

#include <QCommandLineParser>

namespace {

// Accepts a whole decimal number within both limits inclusive, with spaces around it ignored. " 7
// " gives 7, while "0x10", "7a", an empty string and a number too large for int give nothing.
std::optional<int> number(const QString &text, int low, int high)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok || v < low || v > high)
        return std::nullopt;
    return v;
}

} // namespace

std::optional<IoRequest> parseIoRequest(const QStringList &words, const IoOptionValues &options, QString *error)
{
    IoRequest r;
    const auto bad = [error](const QString &why) {
        *error = why;
        return std::nullopt;
    };
    // No words at all means status.
    const QString action = words.value(0, QStringLiteral("status"));
    // Counts the words after the action: out 3 on gives 2. qMax keeps an empty list at 0 instead
    // of -1.
    const int argc = qMax(0, int(words.size()) - 1);
    const bool pwmOptions = options.duty || options.frequency;
    // Options are matched to the action before its words are looked at, so a misplaced option is
    // refused rather than silently dropped, and its message comes before one about the words.
    if (pwmOptions && action != QLatin1String("pwm"))
        return bad(QStringLiteral("--duty and --freq belong to \"io DEVICE pwm CH\""));
    if (options.interval && action != QLatin1String("watch"))
        return bad(QStringLiteral("--interval belongs to \"io DEVICE watch\""));

    if (action == QLatin1String("status")) {
        if (argc != 0)
            return bad(QStringLiteral("io DEVICE status takes no more words"));
        r.action = IoRequest::Action::Status;
    } else if (action == QLatin1String("out")) {
        // value returns an empty string for a missing word, which number refuses, so the words can
        // be read before argc is checked. The limit of 24 is general; IoCommand::act compares the
        // channel with the device's own count.
        const auto channel = number(words.value(1), 1, 24);
        const QString state = words.value(2);
        if (argc != 2 || !channel || (state != QLatin1String("on") && state != QLatin1String("off")))
            return bad(QStringLiteral("use: io DEVICE out N on|off (N from 1)"));
        r.action = IoRequest::Action::Output;
        r.channel = *channel;
        r.on = state == QLatin1String("on");
    } else if (action == QLatin1String("all")) {
        const QString state = words.value(1);
        r.action = IoRequest::Action::All;
        if (argc == 1 && state == QLatin1String("on"))
            r.all = IoSession::AllOutputs::On;
        else if (argc == 1 && state == QLatin1String("off"))
            r.all = IoSession::AllOutputs::Off;
        else if (argc == 1 && state == QLatin1String("invert"))
            r.all = IoSession::AllOutputs::Invert;
        else
            return bad(QStringLiteral("use: io DEVICE all on|off|invert"));
    } else if (action == QLatin1String("pwm")) {
        const auto channel = number(words.value(1), 1, 2);
        if (argc != 1 || !channel)
            return bad(QStringLiteral("use: io DEVICE pwm CH [--duty P] [--freq HZ] (CH 1 or 2)"));
        r.action = IoRequest::Action::Pwm;
        r.channel = *channel;
        // Both options may be missing; the request then changes nothing and the command only
        // reports the states. A given option with a bad value is an error, never treated as
        // missing.
        if (options.duty) {
            r.duty = number(*options.duty, 0, 100);
            if (!r.duty)
                return bad(QStringLiteral("--duty takes a percentage from 0 to 100"));
        }
        if (options.frequency) {
            // This is only the outer range; the session can still refuse a frequency when it is
            // set.
            r.frequency = number(*options.frequency, 0, 65535);
            if (!r.frequency)
                return bad(QStringLiteral("--freq takes a frequency from 0 to 65535 Hz"));
        }
    } else if (action == QLatin1String("config")) {
        // The order is outputs, inputs, PWM, and 0 is allowed for each of them.
        const auto outputs = number(words.value(1), 0, 255);
        const auto inputs = number(words.value(2), 0, 255);
        const auto pwms = number(words.value(3), 0, 255);
        if (argc != 3 || !outputs || !inputs || !pwms)
            return bad(QStringLiteral("use: io DEVICE config OUTPUTS INPUTS PWM"));
        r.action = IoRequest::Action::Configure;
        r.outputs = *outputs;
        r.inputs = *inputs;
        r.pwms = *pwms;
    } else if (action == QLatin1String("watch")) {
        if (argc != 0)
            return bad(QStringLiteral("io DEVICE watch takes no more words"));
        r.action = IoRequest::Action::Watch;
        // Without the option the request keeps its default of 500 ms.
        if (options.interval) {
            const auto ms = number(*options.interval, 50, 3600000);
            if (!ms)
                return bad(QStringLiteral("--interval takes milliseconds from 50 to 3600000"));
            r.intervalMs = *ms;
        }
    } else {
        return bad(QStringLiteral("unknown io action \"%1\": use status, out, all, pwm, config or watch").arg(action));
    }
    return r;
}

std::optional<IoRequest> parseIoStep(const QStringList &words, QString *error)
{
    QCommandLineParser p;
    const QCommandLineOption duty(QStringLiteral("duty"), QString(), QStringLiteral("P"));
    const QCommandLineOption freq(QStringLiteral("freq"), QString(), QStringLiteral("HZ"));
    const QCommandLineOption interval(QStringLiteral("interval"), QString(), QStringLiteral("MS"));
    p.addOptions({duty, freq, interval});
    // The parser takes the first entry for the program name and skips it, so "io" stands in front;
    // without it the action word would be lost. parse returns false on an unknown option or a
    // missing value and leaves the process running, unlike process.
    if (!p.parse(QStringList{QStringLiteral("io")} + words)) {
        *error = p.errorText();
        return std::nullopt;
    }
    IoOptionValues v;
    // Only options that were written are copied, since parseIoRequest judges a present value even
    // if it is empty. The words pwm, 1, --duty, 40 become the positional pwm, 1 and the duty "40".
    if (p.isSet(duty))
        v.duty = p.value(duty);
    if (p.isSet(freq))
        v.frequency = p.value(freq);
    if (p.isSet(interval))
        v.interval = p.value(interval);
    return parseIoRequest(p.positionalArguments(), v, error);
}
