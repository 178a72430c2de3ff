/*
 * Builds the MQTT topics of the bridge and its devices, and turns an incoming topic with its
 * payload into a BridgeCommand. The builders and the parser share the prefix and the level order,
 * so a change to a "set" topic has to be made in the builder, in subscriptions() and in
 * parseCommand() together. The parser checks strictly and answers with either a command or a text
 * that says what was wrong. It knows nothing of the devices, so it does not check that a device or
 * channel exists.
 */
#include "TopicScheme.h"

#include <QRegularExpression>

namespace {

// A channel level: decimal from 1, no sign, no leading zero.
int channelOf(const QString &level)
{
    // Allows 1 to 9999, which leaves 0 free to mean "not a channel": "12" gives 12, while "0",
    // "012" and "+1" give 0.
    static const QRegularExpression form(QStringLiteral("^[1-9][0-9]{0,3}$"));
    return form.match(level).hasMatch() ? level.toInt() : 0;
}

// A whole decimal with no sign or blanks, in min..max; "50.0" counts as 50,
// since a number entity may send its value so.
std::optional<int> decimal(const QByteArray &payload, int min, int max)
{
    // Six digits at most keep toInt() from overflowing. The fraction may hold only zeros: "50.0"
    // passes, "50.5" does not.
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,6}(\\.0+)?$"));
    const QString text = QString::fromLatin1(payload);
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const int v = text.section(QLatin1Char('.'), 0, 0).toInt();
    if (v < min || v > max)
        return std::nullopt;
    return v;
}

// Twelve lowercase hex digits without separators; a MAC in capitals or with colons is refused, not
// converted.
bool isMacLevel(const QString &level)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{12}$"));
    return form.match(level).hasMatch();
}

// Makes a payload fit for a message: cut after 40 bytes, with control characters turned into "?"
// so that it cannot break the line.
QString shown(const QByteArray &payload)
{
    QString text = QString::fromUtf8(payload.left(40));
    text.replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")), QStringLiteral("?"));
    return payload.size() > 40 ? text + QStringLiteral("...") : text;
}

} // namespace

TopicScheme::TopicScheme(const QString &topicPrefix, const QString &discoveryPrefix, const QString &clientId)
    : m_prefix(topicPrefix), m_discoveryPrefix(discoveryPrefix), m_clientId(clientId)
{
}

QString TopicScheme::bridgeStatus() const
{
    // The client id keeps the status topics of several bridges under one prefix apart. "bridge"
    // can never pass for a device, as it fails isMacLevel().
    return m_prefix + QStringLiteral("/bridge/") + m_clientId + QStringLiteral("/status");
}

QString TopicScheme::availability(const QString &mac) const
{
    return m_prefix + QLatin1Char('/') + mac + QStringLiteral("/availability");
}

QString TopicScheme::info(const QString &mac) const
{
    return m_prefix + QLatin1Char('/') + mac + QStringLiteral("/info");
}

QString TopicScheme::output(const QString &mac, int n) const
{
    return QStringLiteral("%1/%2/output/%3").arg(m_prefix, mac).arg(n);
}

QString TopicScheme::outputSet(const QString &mac, int n) const
{
    return output(mac, n) + QStringLiteral("/set");
}

QString TopicScheme::input(const QString &mac, int n) const
{
    return QStringLiteral("%1/%2/input/%3").arg(m_prefix, mac).arg(n);
}

QString TopicScheme::pwmDuty(const QString &mac, int ch) const
{
    return QStringLiteral("%1/%2/pwm/%3/duty").arg(m_prefix, mac).arg(ch);
}

QString TopicScheme::pwmFrequency(const QString &mac, int ch) const
{
    return QStringLiteral("%1/%2/pwm/%3/frequency").arg(m_prefix, mac).arg(ch);
}

QString TopicScheme::allOutputsSet(const QString &mac) const
{
    return m_prefix + QLatin1Char('/') + mac + QStringLiteral("/outputs/set");
}

QString TopicScheme::homeAssistantStatus() const
{
    return m_discoveryPrefix + QStringLiteral("/status");
}

QString TopicScheme::discoveryConfig(const QString &component, const QString &mac, const QString &object) const
{
    // The MAC and the object form one level: component "switch", MAC "aabbccddeeff" and object
    // "out1" end in "switch/aabbccddeeff_out1/config".
    return QStringLiteral("%1/%2/%3_%4/config").arg(m_discoveryPrefix, component, mac, object);
}

QStringList TopicScheme::subscriptions() const
{
    // The filters cover only topics ending in "set", so the bridge's own state messages do not
    // come back to it. The status topic at the end is no command: parseCommand() rejects it, so
    // the receiver has to pick it out first.
    return {m_prefix + QStringLiteral("/+/output/+/set"), m_prefix + QStringLiteral("/+/pwm/+/duty/set"),
            m_prefix + QStringLiteral("/+/pwm/+/frequency/set"), m_prefix + QStringLiteral("/+/outputs/set"),
            homeAssistantStatus()};
}

TopicScheme::Parsed TopicScheme::parseCommand(const QString &topic, const QByteArray &payload) const
{
    const QString head = m_prefix + QLatin1Char('/');
    if (!topic.startsWith(head))
        return {std::nullopt, QStringLiteral("unknown topic %1").arg(topic)};
    const QStringList levels = topic.mid(head.size()).split(QLatin1Char('/'));
    // At least three levels are needed before at(1) is read. For "aabbccddeeff/pwm/2/duty/set"
    // after the prefix there are five: MAC, "pwm", channel 2, "duty" and "set".
    if (levels.size() < 3 || !isMacLevel(levels.at(0)) || levels.constLast() != QLatin1String("set"))
        return {std::nullopt, QStringLiteral("unknown topic %1").arg(topic)};
    BridgeCommand c;
    c.mac = levels.at(0);
    const QString what = levels.at(1);
    const auto badPayload = [&](const QString &expected) {
        return Parsed{std::nullopt, QStringLiteral("bad payload \"%1\" on %2: expected %3").arg(shown(payload), topic, expected)};
    };

    if (what == QLatin1String("outputs") && levels.size() == 3) {
        c.kind = BridgeCommand::Kind::AllOutputs;
        // Payloads are compared exactly, case and blanks included, so "all_on" is refused.
        if (payload == "ALL_ON")
            c.all = BridgeCommand::All::On;
        else if (payload == "ALL_OFF")
            c.all = BridgeCommand::All::Off;
        else if (payload == "INVERT")
            c.all = BridgeCommand::All::Invert;
        else
            return badPayload(QStringLiteral("ALL_ON, ALL_OFF or INVERT"));
        return {c, {}};
    }
    if (what == QLatin1String("output") && levels.size() == 4) {
        c.channel = channelOf(levels.at(2));
        // The channel is checked before the payload, so a bad channel is reported as an unknown
        // topic even when the payload is bad too.
        if (c.channel == 0)
            return {std::nullopt, QStringLiteral("unknown topic %1").arg(topic)};
        if (payload == "ON" || payload == "OFF") {
            c.kind = BridgeCommand::Kind::SwitchOutput;
            c.on = payload == "ON";
        } else if (payload == "TOGGLE") {
            c.kind = BridgeCommand::Kind::ToggleOutput;
        } else {
            return badPayload(QStringLiteral("ON, OFF or TOGGLE"));
        }
        return {c, {}};
    }
    if (what == QLatin1String("pwm") && levels.size() == 5) {
        c.channel = channelOf(levels.at(2));
        const QString field = levels.at(3);
        if (c.channel == 0 || (field != QLatin1String("duty") && field != QLatin1String("frequency")))
            return {std::nullopt, QStringLiteral("unknown topic %1").arg(topic)};
        const bool duty = field == QLatin1String("duty");
        // A duty may be 0, a frequency may not: "0" gives a command on the duty topic and a bad
        // payload on the frequency topic.
        const std::optional<int> v = duty ? decimal(payload, 0, 100) : decimal(payload, 1, 65535);
        if (!v)
            return badPayload(duty ? QStringLiteral("a whole number 0 to 100") : QStringLiteral("a whole number 1 to 65535"));
        c.kind = duty ? BridgeCommand::Kind::PwmDuty : BridgeCommand::Kind::PwmFrequency;
        c.value = *v;
        return {c, {}};
    }
    // Reached by an unknown second level, and by a known one with the wrong number of levels, such
    // as "output" without a channel.
    return {std::nullopt, QStringLiteral("unknown topic %1").arg(topic)};
}
