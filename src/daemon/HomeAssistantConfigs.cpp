/*
 * Builds the retained description of a device as a list of topic and JSON payload pairs, one per
 * entity, for the caller to publish. One device block and one availability list are made first and
 * copied into each entity, so Home Assistant groups them under a single device. Two small lambdas
 * add the common keys and the topic; the loops over outputs, inputs and PWM channels add what
 * differs. Nothing is stored between calls, so a changed name, version or count shows up only when
 * forDevice() runs again.
 */
#include "HomeAssistantConfigs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString modelText(const DeviceDescription &d)
{
    return QStringLiteral("Ethernet I/O controller (%1 outputs, %2 inputs, %3 PWM)")
        .arg(d.outputs)
        .arg(d.inputs)
        .arg(d.pwms);
}

} // namespace

// Contains the MQTT client id, so bridges with different ids stay separate devices.
QString HomeAssistantConfigs::bridgeIdentifier() const
{
    return QStringLiteral("tarvexd_") + m_topics.clientId();
}

// A count of zero gives no entities of that kind. With 8 outputs, 8 inputs and 2 PWM channels the
// list has 8 + 8 + 2 * 2 = 20 entries.
QList<HomeAssistantConfigs::Entry> HomeAssistantConfigs::forDevice(const DeviceDescription &d) const
{
    // The identifier rests on the MAC alone, so a renamed controller remains the same device; the
    // name falls back to the MAC when empty.
    QJsonObject device{
        {QStringLiteral("identifiers"), QJsonArray{QStringLiteral("tarvex_") + d.mac}},
        {QStringLiteral("connections"), QJsonArray{QJsonArray{QStringLiteral("mac"), d.macText().toLower()}}},
        {QStringLiteral("name"), d.name.isEmpty() ? QStringLiteral("Tarvex ") + d.macText() : d.name},
        {QStringLiteral("manufacturer"), QStringLiteral("Tarvex")},
        {QStringLiteral("model"), modelText(d)},
        {QStringLiteral("via_device"), bridgeIdentifier()},
    };
    // Left out when unknown rather than sent as an empty version.
    if (!d.version.isEmpty())
        device.insert(QStringLiteral("sw_version"), d.version);
    const QJsonArray availability{
        QJsonObject{{QStringLiteral("topic"), m_topics.bridgeStatus()}},
        QJsonObject{{QStringLiteral("topic"), m_topics.availability(d.mac)}},
    };
    // The object name goes into unique_id here and into the config topic below. Both must stay
    // stable, or Home Assistant takes the entity for a new one.
    const auto base = [&](const QString &object, const QString &name, const QString &stateTopic) {
        return QJsonObject{
            {QStringLiteral("unique_id"), QStringLiteral("tarvex_%1_%2").arg(d.mac, object)},
            {QStringLiteral("name"), name},
            {QStringLiteral("state_topic"), stateTopic},
            {QStringLiteral("availability"), availability},
            {QStringLiteral("availability_mode"), QStringLiteral("all")},
            {QStringLiteral("qos"), 1},
            {QStringLiteral("device"), device},
        };
    };
    const auto entry = [&](const QString &component, const QString &object, const QJsonObject &o) {
        return Entry{m_topics.discoveryConfig(component, d.mac, object), QJsonDocument(o).toJson(QJsonDocument::Compact)};
    };

    QList<Entry> out;
    // Channels count from 1 in topics, names and ids alike.
    for (int n = 1; n <= d.outputs; ++n) {
        const QString object = QStringLiteral("output_%1").arg(n);
        QJsonObject o = base(object, QStringLiteral("Output %1").arg(n), m_topics.output(d.mac, n));
        o.insert(QStringLiteral("command_topic"), m_topics.outputSet(d.mac, n));
        o.insert(QStringLiteral("payload_on"), QStringLiteral("ON"));
        o.insert(QStringLiteral("payload_off"), QStringLiteral("OFF"));
        out << entry(QStringLiteral("switch"), object, o);
    }
    // Inputs get no command topic, as they can only be read.
    for (int n = 1; n <= d.inputs; ++n) {
        const QString object = QStringLiteral("input_%1").arg(n);
        QJsonObject o = base(object, QStringLiteral("Input %1").arg(n), m_topics.input(d.mac, n));
        o.insert(QStringLiteral("payload_on"), QStringLiteral("ON"));
        o.insert(QStringLiteral("payload_off"), QStringLiteral("OFF"));
        out << entry(QStringLiteral("binary_sensor"), object, o);
    }
    for (int ch = 1; ch <= d.pwms; ++ch) {
        const QString dutyObject = QStringLiteral("pwm_%1_duty").arg(ch);
        QJsonObject duty = base(dutyObject, QStringLiteral("PWM %1 duty").arg(ch), m_topics.pwmDuty(d.mac, ch));
        duty.insert(QStringLiteral("command_topic"), m_topics.pwmDuty(d.mac, ch) + QStringLiteral("/set"));
        duty.insert(QStringLiteral("min"), 0);
        // Duty is a percentage in whole steps, the same 0 to 100 the Modbus side accepts.
        duty.insert(QStringLiteral("max"), 100);
        duty.insert(QStringLiteral("step"), 1);
        duty.insert(QStringLiteral("unit_of_measurement"), QStringLiteral("%"));
        out << entry(QStringLiteral("number"), dutyObject, duty);

        const QString frequencyObject = QStringLiteral("pwm_%1_frequency").arg(ch);
        QJsonObject frequency =
            base(frequencyObject, QStringLiteral("PWM %1 frequency").arg(ch), m_topics.pwmFrequency(d.mac, ch));
        frequency.insert(QStringLiteral("command_topic"), m_topics.pwmFrequency(d.mac, ch) + QStringLiteral("/set"));
        // Zero is excluded, as it is for Modbus writes; the upper end is the largest 16-bit value.
        frequency.insert(QStringLiteral("min"), 1);
        frequency.insert(QStringLiteral("max"), 65535);
        frequency.insert(QStringLiteral("step"), 1);
        // A typed field, since a slider would have to cover 65535 steps.
        frequency.insert(QStringLiteral("mode"), QStringLiteral("box"));
        frequency.insert(QStringLiteral("unit_of_measurement"), QStringLiteral("Hz"));
        out << entry(QStringLiteral("number"), frequencyObject, frequency);
    }
    return out;
}
