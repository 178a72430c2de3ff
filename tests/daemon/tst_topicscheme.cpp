// The bridge's topics and the reading of command messages: every topic of
// the table, each payload form accepted or refused, and topics that are no
// commands.

#include "TopicScheme.h"

#include <QtTest>

// Checks, on literal strings and with no broker, how TopicScheme builds topics and how its
// parseCommand() reads them back. One fixture, m_topics, serves every slot. QTest runs commands()
// and refused() once per row of their _data() partners: the first expects a filled command, the
// second an empty one and an error text. The two enums are declared as metatypes because the
// columns of those tables carry them as values.
Q_DECLARE_METATYPE(BridgeCommand::Kind)
Q_DECLARE_METATYPE(BridgeCommand::All)

namespace {

// Lower case without separators, the form a topic carries. commands() also expects it back
// unchanged in the parsed command, and a refused row shows that the same MAC in upper case is no
// match.
const QString Mac = QStringLiteral("d8b04c000001");

} // namespace

class TestTopicScheme : public QObject
{
    Q_OBJECT

private:
    // The first text leads the device and bridge topics, the second the homeassistant ones, and
    // the third appears in the bridge's own status topic, not in a device's.
    TopicScheme m_topics{QStringLiteral("tarvex"), QStringLiteral("homeassistant"), QStringLiteral("site1")};

private slots:
    // Spells the topics out in full instead of joining them from parts, so a change of layout
    // fails here even if building and parsing changed together.
    void topics()
    {
        QCOMPARE(m_topics.bridgeStatus(), QStringLiteral("tarvex/bridge/site1/status"));
        QCOMPARE(m_topics.availability(Mac), QStringLiteral("tarvex/d8b04c000001/availability"));
        QCOMPARE(m_topics.info(Mac), QStringLiteral("tarvex/d8b04c000001/info"));
        QCOMPARE(m_topics.output(Mac, 3), QStringLiteral("tarvex/d8b04c000001/output/3"));
        QCOMPARE(m_topics.outputSet(Mac, 3), QStringLiteral("tarvex/d8b04c000001/output/3/set"));
        // A channel of two digits: the number goes in as it is, without padding.
        QCOMPARE(m_topics.input(Mac, 12), QStringLiteral("tarvex/d8b04c000001/input/12"));
        QCOMPARE(m_topics.pwmDuty(Mac, 2), QStringLiteral("tarvex/d8b04c000001/pwm/2/duty"));
        QCOMPARE(m_topics.pwmFrequency(Mac, 1), QStringLiteral("tarvex/d8b04c000001/pwm/1/frequency"));
        QCOMPARE(m_topics.allOutputsSet(Mac), QStringLiteral("tarvex/d8b04c000001/outputs/set"));
        QCOMPARE(m_topics.homeAssistantStatus(), QStringLiteral("homeassistant/status"));
        // MAC and object name are joined by an underscore into one topic level, giving
        // d8b04c000001_output_4.
        QCOMPARE(m_topics.discoveryConfig(QStringLiteral("switch"), Mac, QStringLiteral("output_4")),
                 QStringLiteral("homeassistant/switch/d8b04c000001_output_4/config"));
        // In MQTT a + stands for exactly one level, here the MAC and the channel. Only membership
        // is checked, so the list may hold more and in a different order.
        QVERIFY(m_topics.subscriptions().contains(QStringLiteral("tarvex/+/output/+/set")));
        QVERIFY(m_topics.subscriptions().contains(QStringLiteral("homeassistant/status")));
    }

    // Each row must fill all seven columns. Where a kind has no use for on, all or value, the row
    // holds a filler (false, A::On, 0) that commands() does not compare; the channel is compared
    // for every kind.
    void commands_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<BridgeCommand::Kind>("kind");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("on");
        QTest::addColumn<BridgeCommand::All>("all");
        QTest::addColumn<int>("value");
        using K = BridgeCommand::Kind;
        using A = BridgeCommand::All;
        const QString p = QStringLiteral("tarvex/d8b04c000001/");
        QTest::newRow("output on") << p + "output/1/set" << QByteArray("ON") << K::SwitchOutput << 1 << true << A::On << 0;
        QTest::newRow("output off") << p + "output/24/set" << QByteArray("OFF") << K::SwitchOutput << 24 << false << A::On << 0;
        QTest::newRow("toggle") << p + "output/2/set" << QByteArray("TOGGLE") << K::ToggleOutput << 2 << false << A::On << 0;
        // The outputs/set topic names no channel, so the parsed command must carry 0, a number
        // that output/0/set may not use.
        QTest::newRow("all on") << p + "outputs/set" << QByteArray("ALL_ON") << K::AllOutputs << 0 << false << A::On << 0;
        QTest::newRow("all off") << p + "outputs/set" << QByteArray("ALL_OFF") << K::AllOutputs << 0 << false << A::Off << 0;
        QTest::newRow("invert") << p + "outputs/set" << QByteArray("INVERT") << K::AllOutputs << 0 << false << A::Invert << 0;
        QTest::newRow("duty 0") << p + "pwm/1/duty/set" << QByteArray("0") << K::PwmDuty << 1 << false << A::On << 0;
        QTest::newRow("duty 100") << p + "pwm/2/duty/set" << QByteArray("100") << K::PwmDuty << 2 << false << A::On << 100;
        // A fraction of zero is accepted and becomes the whole number 50; refused_data() has 50.5
        // as the counterpart.
        QTest::newRow("duty 50.0") << p + "pwm/2/duty/set" << QByteArray("50.0") << K::PwmDuty << 2 << false << A::On << 50;
        QTest::newRow("frequency 1") << p + "pwm/1/frequency/set" << QByteArray("1") << K::PwmFrequency << 1 << false << A::On << 1;
        // 65535 is the highest frequency taken, and 65536 is refused below, so the two rows pin
        // the limit from both sides.
        QTest::newRow("frequency max") << p + "pwm/1/frequency/set" << QByteArray("65535") << K::PwmFrequency << 1 << false << A::On
                                       << 65535;
    }

    void commands()
    {
        QFETCH(QString, topic);
        QFETCH(QByteArray, payload);
        QFETCH(BridgeCommand::Kind, kind);
        QFETCH(int, channel);
        QFETCH(bool, on);
        QFETCH(BridgeCommand::All, all);
        QFETCH(int, value);
        const TopicScheme::Parsed parsed = m_topics.parseCommand(topic, payload);
        // QVERIFY2 leaves the slot on failure, so the lines below never look into an empty
        // command; the parser's own error is printed instead.
        QVERIFY2(parsed.command, qPrintable(parsed.error));
        QCOMPARE(parsed.command->mac, Mac);
        QCOMPARE(parsed.command->kind, kind);
        QCOMPARE(parsed.command->channel, channel);
        // From here only the field that belongs to the kind is compared, as the others hold
        // fillers in the row.
        if (kind == BridgeCommand::Kind::SwitchOutput)
            QCOMPARE(parsed.command->on, on);
        if (kind == BridgeCommand::Kind::AllOutputs)
            QCOMPARE(parsed.command->all, all);
        if (kind == BridgeCommand::Kind::PwmDuty || kind == BridgeCommand::Kind::PwmFrequency)
            QCOMPARE(parsed.command->value, value);
    }

    // The rows fall into two groups. In the first the topic is a valid command topic and the
    // payload is wrong; in the second the topic itself does not match, whatever the payload.
    void refused_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("reason");
        const QString p = QStringLiteral("tarvex/d8b04c000001/");
        // Payload words are matched exactly: neither another case nor the trailing blank of the
        // next row is forgiven.
        QTest::newRow("lower case on") << p + "output/1/set" << QByteArray("on") << "bad payload";
        QTest::newRow("blank") << p + "output/1/set" << QByteArray("ON ") << "bad payload";
        QTest::newRow("empty") << p + "output/1/set" << QByteArray() << "bad payload";
        // ON is right for a single output but not for outputs/set, so the accepted words depend on
        // the topic.
        QTest::newRow("all junk") << p + "outputs/set" << QByteArray("ON") << "bad payload";
        QTest::newRow("duty 101") << p + "pwm/1/duty/set" << QByteArray("101") << "bad payload";
        QTest::newRow("duty negative") << p + "pwm/1/duty/set" << QByteArray("-1") << "bad payload";
        QTest::newRow("duty fraction") << p + "pwm/1/duty/set" << QByteArray("50.5") << "bad payload";
        // Guards against number parsing that detects the base, which would read this as 16, a duty
        // within range.
        QTest::newRow("duty hex") << p + "pwm/1/duty/set" << QByteArray("0x10") << "bad payload";
        // The lower limits differ: a duty of 0 is a valid command, a frequency of 0 is not.
        QTest::newRow("frequency 0") << p + "pwm/1/frequency/set" << QByteArray("0") << "bad payload";
        QTest::newRow("frequency over") << p + "pwm/1/frequency/set" << QByteArray("65536") << "bad payload";
        QTest::newRow("channel 0") << p + "output/0/set" << QByteArray("ON") << "unknown topic";
        // Would be channel 1 if merely converted to a number; refusing it leaves one spelling for
        // each channel.
        QTest::newRow("channel 01") << p + "output/01/set" << QByteArray("ON") << "unknown topic";
        QTest::newRow("channel word") << p + "output/one/set" << QByteArray("ON") << "unknown topic";
        // The topic without /set is the one output() builds for the state, so a message there must
        // not switch anything.
        QTest::newRow("state topic") << p + "output/1" << QByteArray("ON") << "unknown topic";
        QTest::newRow("input set") << p + "input/1/set" << QByteArray("ON") << "unknown topic";
        QTest::newRow("pwm field") << p + "pwm/1/phase/set" << QByteArray("1") << "unknown topic";
        QTest::newRow("upper mac") << QStringLiteral("tarvex/D8B04C000001/output/1/set") << QByteArray("ON") << "unknown topic";
        QTest::newRow("other prefix") << QStringLiteral("other/d8b04c000001/output/1/set") << QByteArray("ON") << "unknown topic";
        // An extra level after a complete command topic must not be ignored.
        QTest::newRow("deeper") << p + "output/1/set/x" << QByteArray("ON") << "unknown topic";
    }

    void refused()
    {
        QFETCH(QString, topic);
        QFETCH(QByteArray, payload);
        QFETCH(QString, reason);
        const TopicScheme::Parsed parsed = m_topics.parseCommand(topic, payload);
        QVERIFY(!parsed.command);
        // Only the start is fixed, which leaves room for details after the reason; the next check
        // wants the topic among them.
        QVERIFY2(parsed.error.startsWith(reason), qPrintable(parsed.error));
        QVERIFY(parsed.error.contains(topic));
    }
};

QTEST_GUILESS_MAIN(TestTopicScheme)
#include "tst_topicscheme.moc"
