// The bridge over the fake sockets and the fake MQTT client: what goes out
// on connect, changes only when they change, commands to frames (and what
// is refused with one log line and no frame), the broker lost and back with
// the states as they are now, Home Assistant's restart, devices found by the
// search, and configs of devices taken out of the configuration cleared.

#include "FakeMqttClient.h"
#include "FakeSocketFactory.h"
#include "TestFrames.h"

#include "AnnouncementStore.h"
#include "Bridge.h"
#include "DeviceLink.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The address of Mac1 from TestFrames.h as topics and the configuration spell it: lower-case hex
// without separators.
const QString Mac = QStringLiteral("d8b04c000001");
// The topic prefix of that device, so P + "output/1" is "tarvex/d8b04c000001/output/1". It repeats
// the address in Mac, and the two must change together.
const QString P = QStringLiteral("tarvex/d8b04c000001/");

// One device with a known address, and a broker. Tests that need something else change their copy
// before they hand it to makeBridge().
DaemonConfig baseConfig(const QString &stateFile)
{
    DaemonConfig c;
    c.mqtt.url = QStringLiteral("mqtt://127.0.0.1");
    c.mqtt.host = QStringLiteral("127.0.0.1");
    c.mqtt.clientId = QStringLiteral("site1");
    c.stateFile = stateFile;
    DeviceSettings hall;
    hall.mac = Mac;
    hall.address = Dev1;
    hall.name = QStringLiteral("Hall");
    c.devices << hall;
    return c;
}

} // namespace

// Qt Test runs init() before and cleanup() after each test slot, so each test has its own folder,
// fakes and bridge. A test builds the bridge, plays the broker through m_mqtt and the devices
// through m_sockets, then checks what was published, sent and logged.
class TestBridge : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeSocketFactory> m_sockets;
    std::unique_ptr<FakeMqttClient> m_mqtt;
    std::unique_ptr<Bridge> m_bridge;
    std::unique_ptr<QSignalSpy> m_log;

    QString stateFile() const { return m_dir->filePath(QStringLiteral("announced.json")); }

    // Needs the folder and fakes from init(). A state file the bridge should find must be written
    // before this call.
    void makeBridge(const DaemonConfig &config)
    {
        m_bridge = std::make_unique<Bridge>(config, *m_mqtt, *m_sockets);
        // The spy is attached between construction and start(), so that lines logged while
        // starting are caught too.
        m_log = std::make_unique<QSignalSpy>(m_bridge.get(), &Bridge::logLine);
        m_bridge->start();
    }

    // Sockets count from 0 in the order the bridge asked the factory for them. The bridge's side
    // owns them, so index i must exist and its socket must still be alive.
    FakeClientSocket &tcp(int i = 0) { return *m_sockets->Tcp.at(i); }

    // 2 outputs, 2 inputs, 1 PWM; output 2 and input 1 on, PWM 10 % at 500 Hz.
    void deviceAnswers(int i = 0)
    {
        tcp(i).AcceptConnection();
        // The counts follow fe: 2 outputs, 2 inputs, 1 PWM channel.
        tcp(i).Arrive(QByteArray::fromHex("fe020201"));
        // States are bit masks with the lowest bit for number 1: 02 is binary 10, so output 2 is
        // on and output 1 is off.
        tcp(i).Arrive(QByteArray::fromHex("8a02"));
        // 01 sets the lowest bit alone: input 1 is on, input 2 is off.
        tcp(i).Arrive(QByteArray::fromHex("9401"));
        // 0a is the duty of 10 %, and 01f4 is 500, the frequency in Hz.
        tcp(i).Arrive(QByteArray::fromHex("a4" "0a01f4"));
    }

    // Brings broker and device up, then empties the records of publishes, TCP frames and log
    // lines, so that a test sees just what it causes itself. The UDP record is left as it is.
    void onlineAndConnected()
    {
        makeBridge(baseConfig(stateFile()));
        m_mqtt->accept();
        deviceAnswers();
        QVERIFY(m_bridge->link(Mac)->isOnline());
        m_mqtt->published.clear();
        tcp().Sent.clear();
        m_log->clear();
    }

    // Each line that contains the part adds 1, so a message logged twice fails as much as one that
    // is missing.
    bool loggedOnce(const QString &part) const
    {
        int n = 0;
        for (const QList<QVariant> &line : *m_log)
            n += line.at(0).toString().contains(part);
        return n == 1;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_sockets = std::make_unique<FakeSocketFactory>();
        m_mqtt = std::make_unique<FakeMqttClient>();
    }

    // The spy goes before the bridge it watches, and the bridge before the next init() replaces
    // the fakes it was built on.
    void cleanup()
    {
        m_log.reset();
        m_bridge.reset();
    }

    void willAndSubscriptions()
    {
        makeBridge(baseConfig(stateFile()));
        // start() alone has asked for the connection, and the will is already set before the
        // broker accepts. Its topic carries the client id, here "site1".
        QCOMPARE(m_mqtt->connects, 1);
        QCOMPARE(m_mqtt->willTopic, QStringLiteral("tarvex/bridge/site1/status"));
        QCOMPARE(m_mqtt->willPayload, QByteArray("offline"));
        QVERIFY(m_mqtt->willRetain);
        m_mqtt->accept();
        QVERIFY(m_mqtt->subscriptions.contains(QStringLiteral("tarvex/+/output/+/set")));
        QVERIFY(m_mqtt->subscriptions.contains(QStringLiteral("tarvex/+/outputs/set")));
        QVERIFY(m_mqtt->subscriptions.contains(QStringLiteral("tarvex/+/pwm/+/duty/set")));
        QVERIFY(m_mqtt->subscriptions.contains(QStringLiteral("homeassistant/status")));
        QCOMPARE(m_mqtt->last(QStringLiteral("tarvex/bridge/site1/status")), QByteArray("online"));
        // The device has not answered: offline, and nothing announced yet.
        QCOMPARE(m_mqtt->last(P + "availability"), QByteArray("offline"));
        QVERIFY(m_mqtt->last(P + "output/1").isNull());
    }

    void withoutBrokerTheLinksRunAlone()
    {
        // The Modbus front alone: no "mqtt" block, so no connect at all.
        DaemonConfig config = baseConfig(stateFile());
        // A default-made block drops the url, host and client id that baseConfig() filled in.
        config.mqtt = BrokerSettings();
        makeBridge(config);
        QCOMPARE(m_mqtt->connects, 0);
        deviceAnswers();
        QVERIFY(m_bridge->link(Mac)->isOnline());
        QVERIFY(m_mqtt->published.isEmpty());
    }

    void deviceOnlinePublishesEverythingRetained()
    {
        makeBridge(baseConfig(stateFile()));
        m_mqtt->accept();
        deviceAnswers();
        QCOMPARE(m_mqtt->last(P + "availability"), QByteArray("online"));
        QCOMPARE(m_mqtt->last(P + "output/1"), QByteArray("OFF"));
        QCOMPARE(m_mqtt->last(P + "output/2"), QByteArray("ON"));
        QCOMPARE(m_mqtt->last(P + "input/1"), QByteArray("ON"));
        QCOMPARE(m_mqtt->last(P + "input/2"), QByteArray("OFF"));
        QCOMPARE(m_mqtt->last(P + "pwm/1/duty"), QByteArray("10"));
        QCOMPARE(m_mqtt->last(P + "pwm/1/frequency"), QByteArray("500"));
        const QJsonObject info = QJsonDocument::fromJson(m_mqtt->last(P + "info")).object();
        QCOMPARE(info.value(QStringLiteral("name")).toString(), QStringLiteral("Hall"));
        QCOMPARE(info.value(QStringLiteral("outputs")).toInt(), 2);
        QVERIFY(!m_mqtt->last(QStringLiteral("homeassistant/switch/d8b04c000001_output_2/config")).isEmpty());
        QVERIFY(!m_mqtt->last(QStringLiteral("homeassistant/number/d8b04c000001_pwm_1_frequency/config")).isEmpty());
        // The device reported two outputs, so no config may exist for a third.
        QVERIFY(m_mqtt->last(QStringLiteral("homeassistant/switch/d8b04c000001_output_3/config")).isNull());
        // Retained messages let a client that subscribes later learn the current state at once, so
        // a single publish without the flag fails the test.
        for (const FakeMqttClient::Published &p : m_mqtt->published)
            QVERIFY2(p.retain, qPrintable(p.topic));
        // The log says the device is now held.
        QVERIFY(loggedOnce(QStringLiteral("tarvexctl io cannot connect")));
        // What was announced is remembered.
        AnnouncementStore store(stateFile());
        QString error;
        QVERIFY(store.load(&error));
        // Two outputs, two inputs, and two for the one PWM channel: its duty and its frequency.
        QCOMPARE(store.topics(Mac).size(), 2 + 2 + 2);
    }

    void onlyChangesFollow()
    {
        onlineAndConnected();
        m_bridge->link(Mac)->poll();
        // The answer's code is the request's with the top bit set: 14 is answered by 94.
        QCOMPARE(tcp().Sent, QList<QByteArray>{QByteArray::fromHex("14")});
        // The same mask as in deviceAnswers(), so nothing may be published.
        tcp().Arrive(QByteArray::fromHex("9401"));
        QVERIFY(m_mqtt->published.isEmpty());
        m_bridge->link(Mac)->poll();
        // From 01 to 02 both bits flip: input 1 goes off and input 2 comes on, which makes two
        // publishes, in the order of the inputs.
        tcp().Arrive(QByteArray::fromHex("9402"));
        QCOMPARE(m_mqtt->topics(), (QStringList{P + "input/1", P + "input/2"}));
        QCOMPARE(m_mqtt->last(P + "input/1"), QByteArray("OFF"));
        QCOMPARE(m_mqtt->last(P + "input/2"), QByteArray("ON"));
    }

    void setCommandSwitchesAndStateFollows()
    {
        onlineAndConnected();
        m_mqtt->deliver(P + "output/1/set", "ON");
        // Comparing the whole list also shows that the command caused a single frame.
        QCOMPARE(tcp().Sent, QList<QByteArray>{QByteArray::fromHex("0201")});
        tcp().Arrive(QByteArray::fromHex("820101"));
        QCOMPARE(m_mqtt->last(P + "output/1"), QByteArray("ON"));
        // Command and answer together give one state message, not one each.
        QCOMPARE(m_mqtt->count(P + "output/1"), 1);
        // Outputs and PWM are read after the command.
        QCOMPARE(tcp().Sent.constLast(), QByteArray::fromHex("0a"));
        QVERIFY(m_log->isEmpty());
    }

    // Each row holds a fragment of the expected log line. The payload is case-sensitive, 150 is
    // too high for a duty in percent, and output 3 and PWM channel 2 lie just past the counts
    // given by deviceAnswers().
    void refusedWithOneLineAndNoFrame_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("logged");
        QTest::newRow("bad payload") << P + "output/1/set" << QByteArray("on") << "bad payload";
        QTest::newRow("duty range") << P + "pwm/1/duty/set" << QByteArray("150") << "bad payload";
        QTest::newRow("unknown topic") << P + "relay/1/set" << QByteArray("ON") << "unknown topic";
        QTest::newRow("no such output") << P + "output/3/set" << QByteArray("ON") << "no output 3";
        QTest::newRow("no such pwm") << P + "pwm/2/frequency/set" << QByteArray("100") << "no PWM channel 2";
        QTest::newRow("unknown device") << QStringLiteral("tarvex/d8b04c0000ff/output/1/set") << QByteArray("ON")
                                        << "no such device";
    }

    void refusedWithOneLineAndNoFrame()
    {
        QFETCH(QString, topic);
        QFETCH(QByteArray, payload);
        QFETCH(QString, logged);
        // The device has to be online, so that the refusal comes from the command itself and not
        // from a missing connection. The emptied log makes the count of one meaningful.
        onlineAndConnected();
        m_mqtt->deliver(topic, payload);
        QCOMPARE(m_log->size(), 1);
        QVERIFY2(m_log->at(0).at(0).toString().contains(logged), qPrintable(m_log->at(0).at(0).toString()));
        QVERIFY(tcp().Sent.isEmpty());
        QVERIFY(m_mqtt->published.isEmpty());
    }

    void retainedCommandIsNotActedOn()
    {
        onlineAndConnected();
        // The last argument marks the message as retained. A broker replays such a message at
        // every new subscription, so acting on it would switch the output again after each
        // reconnect.
        m_mqtt->deliver(P + "output/1/set", "ON", true);
        QVERIFY(tcp().Sent.isEmpty());
        QCOMPARE(m_log->size(), 1);
    }

    void brokerLostAndBack()
    {
        onlineAndConnected();
        m_mqtt->drop(QStringLiteral("connection refused"));
        QVERIFY(m_bridge->brokerRetryPending());
        QVERIFY(loggedOnce(QStringLiteral("connection refused")));
        QVERIFY(loggedOnce(QStringLiteral("next try in 1 s")));
        // Tries with growing pauses, up to a minute.
        for (int i = 0; i < 8; ++i) {
            // Called directly instead of waiting for the retry timer, so the test does not sit
            // through the pauses.
            m_bridge->reconnectBroker();
            m_mqtt->drop(QStringLiteral("not authorised"));
        }
        // Eight more failures are enough to reach the upper limit, where the pause stays.
        QCOMPARE(m_bridge->brokerRetryDelayMs(), Bridge::MaxBrokerRetryMs);
        // Meanwhile input 2 came on.
        m_bridge->link(Mac)->poll();
        // 03 is both inputs on; before it was 01. The link goes on reading the device while the
        // broker is away, but nothing is published.
        tcp().Arrive(QByteArray::fromHex("9403"));
        QVERIFY(m_mqtt->published.isEmpty());
        const int connects = m_mqtt->connects;
        m_bridge->reconnectBroker();
        QCOMPARE(m_mqtt->connects, connects + 1);
        m_mqtt->accept();
        // An accepted connection puts the pause back to its first value, so the next loss starts
        // with a short wait again.
        QCOMPARE(m_bridge->brokerRetryDelayMs(), Bridge::FirstBrokerRetryMs);
        QCOMPARE(m_mqtt->last(QStringLiteral("tarvex/bridge/site1/status")), QByteArray("online"));
        QCOMPARE(m_mqtt->last(P + "availability"), QByteArray("online"));
        QCOMPARE(m_mqtt->last(P + "input/2"), QByteArray("ON"));
        // Output 2 has not changed since the record was emptied, so this message shows that a
        // reconnect sends the full state and not just the changes.
        QCOMPARE(m_mqtt->last(P + "output/2"), QByteArray("ON"));
        QVERIFY(!m_mqtt->last(QStringLiteral("homeassistant/binary_sensor/d8b04c000001_input_2/config")).isEmpty());
    }

    void homeAssistantBackGetsEverythingAgain()
    {
        onlineAndConnected();
        // Retained, this "online" is the broker's replay on subscribing and not a restart, so it
        // causes no second round of publishes.
        m_mqtt->deliver(QStringLiteral("homeassistant/status"), "online", true);
        QVERIFY(m_mqtt->published.isEmpty());
        m_mqtt->deliver(QStringLiteral("homeassistant/status"), "offline");
        QVERIFY(m_mqtt->published.isEmpty());
        // A live "online" is the sign of a restart: configs, states, availability and the bridge's
        // own status go out again, once each.
        m_mqtt->deliver(QStringLiteral("homeassistant/status"), "online");
        QCOMPARE(m_mqtt->count(QStringLiteral("homeassistant/switch/d8b04c000001_output_1/config")), 1);
        QCOMPARE(m_mqtt->count(P + "output/1"), 1);
        QCOMPARE(m_mqtt->count(P + "availability"), 1);
        QCOMPARE(m_mqtt->count(QStringLiteral("tarvex/bridge/site1/status")), 1);
    }

    void lostDeviceGoesOffline()
    {
        onlineAndConnected();
        // Closing the active fake socket emits disconnected(), which is how the link learns of the
        // loss.
        tcp().close();
        QCOMPARE(m_mqtt->last(P + "availability"), QByteArray("offline"));
        QVERIFY(loggedOnce(QStringLiteral("offline")));
    }

    void removedDeviceConfigsCleared()
    {
        // An earlier run announced Hall and a device no longer configured.
        {
            AnnouncementStore store(stateFile());
            // This address is not in baseConfig(), so its topics can be cleared as soon as the
            // broker accepts.
            store.set(QStringLiteral("d8b04c000009"), {QStringLiteral("homeassistant/switch/d8b04c000009_output_1/config")});
            // Hall is still configured, so whether output 7 is stale can be told only from the
            // counts the device reports.
            store.set(Mac, {QStringLiteral("homeassistant/switch/d8b04c000001_output_7/config")});
            QString error;
            QVERIFY(store.save(&error));
        }
        makeBridge(baseConfig(stateFile()));
        m_mqtt->accept();
        // In MQTT an empty retained payload deletes the message the broker holds, which is how a
        // config is withdrawn.
        QCOMPARE(m_mqtt->last(QStringLiteral("homeassistant/switch/d8b04c000009_output_1/config")), QByteArray(""));
        QCOMPARE(m_mqtt->last(QStringLiteral("tarvex/d8b04c000009/availability")), QByteArray(""));
        // Hall's old output 7 goes once Hall says it has two outputs.
        QVERIFY(m_mqtt->last(QStringLiteral("homeassistant/switch/d8b04c000001_output_7/config")).isNull());
        deviceAnswers();
        QCOMPARE(m_mqtt->last(QStringLiteral("homeassistant/switch/d8b04c000001_output_7/config")), QByteArray(""));
        // A fresh store reads the file back, so this checks what the bridge saved and not what it
        // holds in memory.
        AnnouncementStore store(stateFile());
        QString error;
        QVERIFY(store.load(&error));
        QCOMPARE(store.macs(), QStringList{Mac});
        QVERIFY(!store.topics(Mac).contains(QStringLiteral("homeassistant/switch/d8b04c000001_output_7/config")));
    }

    void knownDeviceNeedsNoSearch()
    {
        makeBridge(baseConfig(stateFile()));
        // The configured address is enough to connect over TCP, so no search goes out.
        QVERIFY(m_sockets->Udp->Sent.isEmpty());
        m_mqtt->accept();
        deviceAnswers();
        // Online: its record (name, version) is asked for once, by its MAC.
        QCOMPARE(m_sockets->Udp->Sent.size(), 1);
        const QByteArray read = m_sockets->Udp->Sent.at(0).Bytes;
        QCOMPARE(quint8(read.at(2)), quint8(0x03));
        // Bytes 3 to 8 carry the address of the device that is asked.
        QCOMPARE(read.mid(3, 6), QByteArray::fromHex("d8b04c000001"));
        tcp().close();
        m_bridge->link(Mac)->retry();
        deviceAnswers();
        QVERIFY(m_bridge->link(Mac)->isOnline());
        // The second time online adds no request: the count stays at 1 across the reconnect.
        QCOMPARE(m_sockets->Udp->Sent.size(), 1);
    }

    void deviceByMacFoundBySearch()
    {
        DaemonConfig c = baseConfig(stateFile());
        // Without an address the bridge has to broadcast a search first, and it opens no TCP
        // socket until the device answers.
        c.devices[0].address.clear();
        makeBridge(c);
        QVERIFY(m_sockets->Tcp.isEmpty());
        QVERIFY(!m_sockets->Udp->Sent.isEmpty());
        QCOMPARE(m_sockets->Udp->Sent.at(0).Host, QStringLiteral("255.255.255.255"));
        // Mac2 is not configured and discover is not switched on here, so this answer must not
        // lead to a connection.
        m_sockets->Udp->Inject(announce(Dev2, Mac2), QHostAddress(Dev2), 1901);
        QVERIFY(m_sockets->Tcp.isEmpty());
        m_sockets->Udp->Inject(announce(Dev1, Mac1), QHostAddress(Dev1), 1901);
        QCOMPARE(m_sockets->Tcp.size(), 1);
        QCOMPARE(tcp().host(), Dev1);
        // The answer supplied the address of the configured device; it did not add a second one.
        QCOMPARE(m_bridge->deviceCount(), 1);
    }

    void discoverAddsEveryController()
    {
        DaemonConfig c = baseConfig(stateFile());
        c.devices.clear();
        c.discover = true;
        makeBridge(c);
        m_sockets->Udp->Inject(announce(Dev1, Mac1), QHostAddress(Dev1), 1901);
        m_sockets->Udp->Inject(announce(Dev2, Mac2), QHostAddress(Dev2), 1901);
        QCOMPARE(m_bridge->deviceCount(), 2);
        QCOMPARE(m_sockets->Tcp.size(), 2);
        m_mqtt->accept();
        // Socket 1 belongs to Dev2, which was announced second. Socket 0 gets no answer, so one
        // device of the two is online.
        deviceAnswers(1);
        QCOMPARE(m_mqtt->last(QStringLiteral("tarvex/d8b04c000002/availability")), QByteArray("online"));
        QCOMPARE(m_bridge->onlineCount(), 1);
    }

    void stopSaysOffline()
    {
        onlineAndConnected();
        m_bridge->stop();
        // A broker sends the will only when a connection breaks, not after a proper disconnect, so
        // stop() has to publish "offline" itself before it leaves.
        QCOMPARE(m_mqtt->last(QStringLiteral("tarvex/bridge/site1/status")), QByteArray("offline"));
        QVERIFY(!m_mqtt->isConnected());
        QVERIFY(!tcp().isActive());
    }
};

// No test needs a window, so a QCoreApplication is enough. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBridge)
#include "tst_bridge.moc"
