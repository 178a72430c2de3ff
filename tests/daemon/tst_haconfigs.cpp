// The Home Assistant discovery configs of a device: one per output, input
// and PWM value, on the topics Home Assistant reads, each with the topics,
// payloads, limits, both availability topics and the device block.

#include "HomeAssistantConfigs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// The expectations in this file are built on this device. Its counts give seven entities: 2
// switches, 3 binary sensors, and a duty and a frequency for the one PWM. A change here means
// changing the literals in the tests too.
DeviceDescription hall()
{
    DeviceDescription d;
    d.mac = QStringLiteral("d8b04c000001");
    d.name = QStringLiteral("Hall");
    d.address = QStringLiteral("10.66.0.11");
    d.outputs = 2;
    d.inputs = 3;
    d.pwms = 1;
    d.version = QStringLiteral("7");
    return d;
}

} // namespace

// The tests share m_topics and m_configs and don't change them, so they can run in any order.
// oneConfigPerEntity() checks the set of topics; entity() and deviceBlock() then pick single
// payloads by topic.
class TestHaConfigs : public QObject
{
    Q_OBJECT

private:
    TopicScheme m_topics{QStringLiteral("tarvex"), QStringLiteral("homeassistant"), QStringLiteral("site1")};
    // Built from m_topics, so it must stay declared after it: members are initialised in the order
    // of declaration.
    HomeAssistantConfigs m_configs{m_topics};

    // Builds the list anew and parses the payload with this topic. An unknown topic gives an empty
    // object, and so does a payload that isn't a JSON object.
    QJsonObject configAt(const QString &topic)
    {
        for (const HomeAssistantConfigs::Entry &e : m_configs.forDevice(hall())) {
            if (e.topic == topic)
                return QJsonDocument::fromJson(e.payload).object();
        }
        return {};
    }

private slots:
    void oneConfigPerEntity()
    {
        QStringList topics;
        for (const HomeAssistantConfigs::Entry &e : m_configs.forDevice(hall()))
            topics << e.topic;
        const QStringList expected{
            QStringLiteral("homeassistant/switch/d8b04c000001_output_1/config"),
            QStringLiteral("homeassistant/switch/d8b04c000001_output_2/config"),
            QStringLiteral("homeassistant/binary_sensor/d8b04c000001_input_1/config"),
            QStringLiteral("homeassistant/binary_sensor/d8b04c000001_input_2/config"),
            QStringLiteral("homeassistant/binary_sensor/d8b04c000001_input_3/config"),
            QStringLiteral("homeassistant/number/d8b04c000001_pwm_1_duty/config"),
            QStringLiteral("homeassistant/number/d8b04c000001_pwm_1_frequency/config"),
        };
        // Compares the order too: outputs, inputs, then duty before frequency for the PWM. A
        // missing, doubled or additional topic fails as well.
        QCOMPARE(topics, expected);
    }

    // A min of -1 marks an entity without number limits; entity() then skips min, max and unit and
    // checks the ON and OFF payloads.
    void entity_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("uniqueId");
        QTest::addColumn<QString>("stateTopic");
        QTest::addColumn<QString>("commandTopic");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("unit");
        QTest::newRow("switch") << "homeassistant/switch/d8b04c000001_output_2/config" << "tarvex_d8b04c000001_output_2"
                                << "tarvex/d8b04c000001/output/2" << "tarvex/d8b04c000001/output/2/set" << -1 << -1 << "";
        QTest::newRow("binary sensor") << "homeassistant/binary_sensor/d8b04c000001_input_3/config"
                                       << "tarvex_d8b04c000001_input_3" << "tarvex/d8b04c000001/input/3" << "" << -1 << -1 << "";
        QTest::newRow("duty") << "homeassistant/number/d8b04c000001_pwm_1_duty/config" << "tarvex_d8b04c000001_pwm_1_duty"
                              << "tarvex/d8b04c000001/pwm/1/duty" << "tarvex/d8b04c000001/pwm/1/duty/set" << 0 << 100 << "%";
        // The lower limit is 1, not 0 as for the duty, and 65535 is the largest value 16 bits can
        // hold.
        QTest::newRow("frequency") << "homeassistant/number/d8b04c000001_pwm_1_frequency/config"
                                   << "tarvex_d8b04c000001_pwm_1_frequency" << "tarvex/d8b04c000001/pwm/1/frequency"
                                   << "tarvex/d8b04c000001/pwm/1/frequency/set" << 1 << 65535 << "Hz";
    }

    void entity()
    {
        QFETCH(QString, topic);
        QFETCH(QString, uniqueId);
        QFETCH(QString, stateTopic);
        QFETCH(QString, commandTopic);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QString, unit);
        const QJsonObject o = configAt(topic);
        // Checked first, because the values of an empty object turn into empty strings and zeros,
        // and the failure would show up as a confusing mismatch further down.
        QVERIFY(!o.isEmpty());
        QCOMPARE(o.value(QStringLiteral("unique_id")).toString(), uniqueId);
        QVERIFY(!o.value(QStringLiteral("name")).toString().isEmpty());
        QCOMPARE(o.value(QStringLiteral("state_topic")).toString(), stateTopic);
        // A key that isn't there reads as an empty string, so for the binary sensor this passes
        // when command_topic is left out.
        QCOMPARE(o.value(QStringLiteral("command_topic")).toString(), commandTopic);
        if (min >= 0) {
            QCOMPARE(o.value(QStringLiteral("min")).toInt(), min);
            QCOMPARE(o.value(QStringLiteral("max")).toInt(), max);
            QCOMPARE(o.value(QStringLiteral("unit_of_measurement")).toString(), unit);
        } else {
            QCOMPARE(o.value(QStringLiteral("payload_on")).toString(), QStringLiteral("ON"));
            QCOMPARE(o.value(QStringLiteral("payload_off")).toString(), QStringLiteral("OFF"));
        }
        // With the mode "all", Home Assistant shows the entity as available only while both topics
        // say so. The array is compared by position: the bridge's topic first, then the device's.
        QCOMPARE(o.value(QStringLiteral("availability_mode")).toString(), QStringLiteral("all"));
        const QJsonArray availability = o.value(QStringLiteral("availability")).toArray();
        QCOMPARE(availability.size(), 2);
        QCOMPARE(availability.at(0).toObject().value(QStringLiteral("topic")).toString(),
                 QStringLiteral("tarvex/bridge/site1/status"));
        QCOMPARE(availability.at(1).toObject().value(QStringLiteral("topic")).toString(),
                 QStringLiteral("tarvex/d8b04c000001/availability"));
    }

    void deviceBlock()
    {
        const QJsonObject device =
            configAt(QStringLiteral("homeassistant/switch/d8b04c000001_output_1/config")).value(QStringLiteral("device")).toObject();
        QCOMPARE(device.value(QStringLiteral("identifiers")).toArray(), QJsonArray{QStringLiteral("tarvex_d8b04c000001")});
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments. The MAC has colons here but stays lower case.
        QCOMPARE(device.value(QStringLiteral("connections")).toArray(),
                 (QJsonArray{QJsonArray{QStringLiteral("mac"), QStringLiteral("d8:b0:4c:00:00:01")}}));
        QCOMPARE(device.value(QStringLiteral("name")).toString(), QStringLiteral("Hall"));
        QCOMPARE(device.value(QStringLiteral("manufacturer")).toString(), QStringLiteral("Tarvex"));
        QVERIFY(device.value(QStringLiteral("model")).toString().contains(QLatin1String("2 outputs, 3 inputs, 1 PWM")));
        QCOMPARE(device.value(QStringLiteral("sw_version")).toString(), QStringLiteral("7"));
        // Compared with the getter rather than a literal, so this proves that both agree, not what
        // the identifier looks like.
        QCOMPARE(device.value(QStringLiteral("via_device")).toString(), m_configs.bridgeIdentifier());
    }

    // infoJson() comes from the description itself, without topics or m_configs. Its MAC is upper
    // case with colons, unlike in the device block, and the PWM count is under "pwm".
    void info()
    {
        const QJsonObject o = QJsonDocument::fromJson(hall().infoJson()).object();
        QCOMPARE(o.value(QStringLiteral("name")).toString(), QStringLiteral("Hall"));
        QCOMPARE(o.value(QStringLiteral("mac")).toString(), QStringLiteral("D8:B0:4C:00:00:01"));
        QCOMPARE(o.value(QStringLiteral("address")).toString(), QStringLiteral("10.66.0.11"));
        QCOMPARE(o.value(QStringLiteral("outputs")).toInt(), 2);
        QCOMPARE(o.value(QStringLiteral("inputs")).toInt(), 3);
        QCOMPARE(o.value(QStringLiteral("pwm")).toInt(), 1);
        QCOMPARE(o.value(QStringLiteral("version")).toString(), QStringLiteral("7"));
    }
};

QTEST_GUILESS_MAIN(TestHaConfigs)
#include "tst_haconfigs.moc"
