// What reaches tarvexd from outside: its JSON configuration, and messages on
// the broker's topics to a bridge whose one device (4 outputs, 4 inputs, 2 PWM)
// is online over the fake sockets.
//
// Input: a mode byte. Even: the rest is a configuration for ConfigReader.
// Odd: messages, each a topic byte (its low three bits pick a command topic,
// the rest a channel), a flags byte (bit 0 retained, bit 1 a random topic
// from the payload's first half) and a length byte with that many payload
// bytes. The device answers each frame as a controller would.
// Properties: no crash, leak or undefined behaviour; a configuration is read
// or names why not; every frame is a request the device knows, for a channel
// it has, with a duty of 0..100 and a frequency of 1..65535; no frame for a
// retained message or one that is no command; at most one frame on the wire
// per message before its answer.

#include "FuzzSupport.h"

#include "FakeMqttClient.h"
#include "FakeSocketFactory.h"

#include "Bridge.h"
#include "ConfigReader.h"
#include "DeviceLink.h"

#include <QRegularExpression>

namespace {

const QString Mac = QStringLiteral("d8b04c000001");

FUZZ_CHECK_CODE void checkConfig(const QByteArray &json)
{
    const ConfigReader::Result r = ConfigReader::read(json, false);
    if (!r.config) {
        Require(!r.message.isEmpty(), "a refused configuration says why");
        return;
    }
    const DaemonConfig &c = *r.config;
    Require(c.pollMs >= DaemonConfig::MinPollMs && c.pollMs <= DaemonConfig::MaxPollMs, "poll_ms within its range");
    Require(!c.mqtt.host.isEmpty() && c.mqtt.port > 0, "a broker to connect to");
    Require(!c.devices.isEmpty() || c.discover, "something to bridge");
    static const QRegularExpression macForm(QStringLiteral("^([0-9a-f]{12})?$"));
    for (const DeviceSettings &d : c.devices) {
        Require(!d.mac.isEmpty() || !d.address.isEmpty(), "each device has a MAC or an address");
        Require(macForm.match(d.mac).hasMatch(), "a MAC is 12 lower-case hex digits", d.mac);
    }
}

// What the controller answers to a request.
QByteArray answer(const QByteArray &f)
{
    const quint8 code = quint8(f.at(0));
    const auto at = [&f](int i) { return i < f.size() ? f.at(i) : char(0); };
    switch (code) {
    case 0x01: return QByteArray::fromHex("81") + at(1) + char(0);
    case 0x02: return QByteArray::fromHex("82") + at(1) + char(1);
    case 0x04: return QByteArray::fromHex("8400");
    case 0x05: return QByteArray::fromHex("8501");
    case 0x06: return QByteArray::fromHex("860a");
    case 0x0A: return QByteArray::fromHex("8a05");
    case 0x14: return QByteArray::fromHex("9403");
    case 0x22: return QByteArray::fromHex("a2") + at(1) + at(2);
    case 0x24: return QByteArray::fromHex("a4" "0a01f4" "1403e8");
    case 0x32: return QByteArray::fromHex("b2") + at(1) + at(2) + at(3);
    default: return QByteArray::fromHex("0000");
    }
}

FUZZ_CHECK_CODE void checkFrame(const QByteArray &f)
{
    Require(!f.isEmpty(), "no empty frame");
    const quint8 code = quint8(f.at(0));
    switch (code) {
    case 0x01:
    case 0x02:
        Require(f.size() == 2 && quint8(f.at(1)) >= 1 && quint8(f.at(1)) <= 4, "an output the device has", QString::fromLatin1(f.toHex()));
        break;
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x0A:
    case 0x14:
    case 0x24:
        Require(f.size() == 1, "a one-byte request", QString::fromLatin1(f.toHex()));
        break;
    case 0x22:
        Require(f.size() == 3 && quint8(f.at(1)) >= 1 && quint8(f.at(1)) <= 2 && quint8(f.at(2)) <= 100,
                "a duty of 0..100 for a PWM channel the device has", QString::fromLatin1(f.toHex()));
        break;
    case 0x32: {
        const int frequency = f.size() == 4 ? quint8(f.at(2)) << 8 | quint8(f.at(3)) : 0;
        Require(f.size() == 4 && quint8(f.at(1)) >= 1 && quint8(f.at(1)) <= 2 && frequency >= 1,
                "a frequency of 1..65535 for a PWM channel the device has", QString::fromLatin1(f.toHex()));
        break;
    }
    default:
        Require(false, "a request the device knows", QString::fromLatin1(f.toHex()));
    }
}

void fuzzMessages(FuzzInput &in)
{
    FakeSocketFactory sockets;
    FakeMqttClient mqtt;
    DaemonConfig config;
    config.mqtt.url = QStringLiteral("mqtt://127.0.0.1");
    config.mqtt.host = QStringLiteral("127.0.0.1");
    config.stateFile = ScratchFolder() + QStringLiteral("/announced.json");
    DeviceSettings device;
    device.mac = Mac;
    device.address = QStringLiteral("10.66.0.11");
    config.devices << device;
    Bridge bridge(config, mqtt, sockets);
    bridge.start();
    mqtt.accept();
    FakeClientSocket &tcp = *sockets.Tcp.at(0);
    tcp.AcceptConnection();
    tcp.Arrive(QByteArray::fromHex("fe040402"));
    tcp.Arrive(QByteArray::fromHex("8a00"));
    tcp.Arrive(QByteArray::fromHex("9400"));
    tcp.Arrive(QByteArray::fromHex("a4" "0a01f4" "1403e8"));
    Require(bridge.link(Mac) && bridge.link(Mac)->isOnline(), "the device is online");

    static const char *const commands[] = {"output/%1/set", "pwm/%1/duty/set", "pwm/%1/frequency/set", "outputs/set",
                                           "output/%1", "input/%1/set", "pwm/%1/set", "outputs/set/x"};
    while (!in.atEnd()) {
        const quint8 pick = in.byte();
        const quint8 flags = in.byte();
        QByteArray payload = in.take(in.byte());
        QString topic;
        if (flags & 2) {
            topic = QString::fromUtf8(payload.left(payload.size() / 2));
            payload = payload.mid(payload.size() / 2);
        } else if ((pick & 7) == 3 && (pick & 8)) {
            topic = QStringLiteral("homeassistant/status");
        } else {
            QString command = QString::fromLatin1(commands[pick & 7]);
            command.replace(QLatin1String("%1"), QString::number(pick >> 3));
            topic = QStringLiteral("tarvex/%1/").arg(Mac) + command;
        }
        const bool retained = flags & 1;
        const qsizetype before = tcp.Sent.size();
        mqtt.deliver(topic, payload, retained);
        const qsizetype sent = tcp.Sent.size() - before;
        Require(sent <= 1, "one frame on the wire at a time");
        if (retained && topic != QLatin1String("homeassistant/status"))
            Require(sent == 0, "no frame for a retained message");
        // Whatever waits goes out, each frame answered.
        for (int guard = 0; guard < 8 && tcp.Sent.size() > before; ++guard) {
            const qsizetype n = tcp.Sent.size();
            checkFrame(tcp.Sent.constLast());
            tcp.Arrive(answer(tcp.Sent.constLast()));
            if (tcp.Sent.size() == n)
                break;
        }
        for (qsizetype i = before; i < tcp.Sent.size(); ++i)
            checkFrame(tcp.Sent.at(i));
        Require(bridge.link(Mac)->isOnline(), "the device stays online");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    EnsureCoreApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    if (in.byte() % 2 == 0)
        checkConfig(in.rest());
    else
        fuzzMessages(in);
    return 0;
}
