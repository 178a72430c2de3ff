// tarvexd's latencies against a simulated controller in the test LAN, run
// inside txhost by bench_mqtt.sh:
//   bench_mqtt commands PORT USER PASSFILE MAC SIMLOG N
//       N set commands on output 1 (ON and OFF in turn), one after the
//       other's state came back: from the publish to the frame at the device
//       (the simulator's trace, in ms) and to the state message.
//   bench_mqtt inputs PORT USER PASSFILE MAC FIFO N POLL_MS
//       N flips of input 2 at the simulator (its control FIFO), at random
//       points of the poll interval: from the flip to tarvexd's message.
//   bench_mqtt direct ADDRESS FIFO N POLL_MS
//       the same flips seen by a minimal client that polls the device's
//       inputs itself every POLL_MS (no tarvexd).
// Prints mean, median, p95 and worst in milliseconds.
#include "MosquittoClient.h"
#include "SecretFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void report(const char *what, QList<double> v)
{
    if (v.isEmpty()) {
        std::printf("%s: no samples\n", what);
        return;
    }
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    const auto at = [&v](double q) { return v.at(std::min<qsizetype>(v.size() - 1, qsizetype(q * (v.size() - 1) + 0.5))); };
    std::printf("%s: n=%lld mean %.1f ms, median %.1f ms, p95 %.1f ms, worst %.1f ms\n", what,
                static_cast<long long>(v.size()), sum / v.size(), at(0.5), at(0.95), v.constLast());
    std::fflush(stdout);
}

// Waits with the event loop running until done() or ms passed.
bool waitFor(const std::function<bool()> &done, int ms)
{
    const qint64 end = nowMs() + ms;
    while (!done()) {
        if (nowMs() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

void pause(int ms)
{
    waitFor([] { return false; }, ms);
}

bool flip(const QString &fifo, bool on)
{
    QFile f(fifo);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(on ? "input 2 on\n" : "input 2 off\n");
    return true;
}

// The times (epoch ms) the simulator logged for incoming frames with this hex.
QList<qint64> frameTimes(const QString &log, const QStringList &hex)
{
    QList<qint64> out;
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    while (!f.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
        if (o.value(QStringLiteral("dir")).toString() == QLatin1String("in")
            && hex.contains(o.value(QStringLiteral("hex")).toString()))
            out << QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs).toMSecsSinceEpoch();
    }
    return out;
}

std::unique_ptr<MosquittoClient> connectBroker(const char *port, const char *user, const char *passFile)
{
    MosquittoClient::Options o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = quint16(QByteArray(port).toUInt());
    o.clientId = QStringLiteral("bench-mqtt");
    o.username = QString::fromLocal8Bit(user);
    o.password = SecretFile::read(QString::fromLocal8Bit(passFile)).value_or(QString());
    auto client = std::make_unique<MosquittoClient>(o);
    bool up = false;
    QObject::connect(client.get(), &MqttClient::connected, [&up] { up = true; });
    client->connectToBroker();
    if (!waitFor([&up] { return up; }, 5000)) {
        std::fprintf(stderr, "bench_mqtt: no broker\n");
        return nullptr;
    }
    return client;
}

int commands(char **argv)
{
    auto client = connectBroker(argv[2], argv[3], argv[4]);
    if (!client)
        return 1;
    const QString mac = QString::fromLocal8Bit(argv[5]);
    const QString simLog = QString::fromLocal8Bit(argv[6]);
    const int n = QByteArray(argv[7]).toInt();
    const QString state = QStringLiteral("tarvex/%1/output/1").arg(mac);
    QByteArray last;
    qint64 lastAt = 0;
    QObject::connect(client.get(), &MqttClient::messageReceived, [&](const QString &topic, const QByteArray &payload, bool) {
        if (topic == state) {
            last = payload;
            lastAt = nowMs();
        }
    });
    client->subscribe(state);
    pause(500);
    const qsizetype before = frameTimes(simLog, {QStringLiteral("02 01"), QStringLiteral("01 01")}).size();
    QList<qint64> sent;
    QList<double> roundTrip;
    for (int i = 0; i < n; ++i) {
        const QByteArray want = last == "ON" ? QByteArray("OFF") : QByteArray("ON");
        const qint64 t0 = nowMs();
        client->publish(state + QStringLiteral("/set"), want, false);
        if (!waitFor([&] { return last == want; }, 5000)) {
            std::fprintf(stderr, "bench_mqtt: no state %s after command %d\n", want.constData(), i);
            return 1;
        }
        sent << t0;
        roundTrip << double(lastAt - t0);
        // Not in step with the poll.
        pause(20 + int(QRandomGenerator::global()->bounded(80)));
    }
    pause(300);
    const QList<qint64> frames = frameTimes(simLog, {QStringLiteral("02 01"), QStringLiteral("01 01")}).mid(before);
    if (frames.size() != sent.size()) {
        std::fprintf(stderr, "bench_mqtt: %lld commands, %lld frames at the device\n", static_cast<long long>(sent.size()),
                     static_cast<long long>(frames.size()));
        return 1;
    }
    QList<double> toFrame;
    for (int i = 0; i < sent.size(); ++i)
        toFrame << double(frames.at(i) - sent.at(i));
    report("set command to the device's frame", toFrame);
    report("set command to its state message", roundTrip);
    return 0;
}

// Flips input 2 n times at random points of the poll; seen(on) tells when
// the observer has it.
QList<double> flips(const QString &fifo, int n, int pollMs, const std::function<bool(bool, qint64)> &seen)
{
    QList<double> out;
    bool on = false;
    for (int i = 0; i < n; ++i) {
        pause(int(QRandomGenerator::global()->bounded(pollMs)) + 50);
        on = !on;
        const qint64 t0 = nowMs();
        if (!flip(fifo, on))
            return {};
        qint64 at = 0;
        if (!waitFor([&] { return seen(on, at = nowMs()); }, pollMs * 3 + 2000)) {
            std::fprintf(stderr, "bench_mqtt: flip %d not seen\n", i);
            return {};
        }
        out << double(at - t0);
    }
    return out;
}

int inputs(char **argv)
{
    auto client = connectBroker(argv[2], argv[3], argv[4]);
    if (!client)
        return 1;
    const QString topic = QStringLiteral("tarvex/%1/input/2").arg(QString::fromLocal8Bit(argv[5]));
    const QString fifo = QString::fromLocal8Bit(argv[6]);
    const int n = QByteArray(argv[7]).toInt();
    const int pollMs = QByteArray(argv[8]).toInt();
    std::optional<bool> state;
    QObject::connect(client.get(), &MqttClient::messageReceived, [&](const QString &t, const QByteArray &payload, bool) {
        if (t == topic)
            state = payload == "ON";
    });
    client->subscribe(topic);
    flip(fifo, false);
    if (!waitFor([&] { return state == false; }, 5000))
        return 1;
    const QList<double> v = flips(fifo, n, pollMs, [&](bool on, qint64) { return state == on; });
    report("input change to its MQTT message (tarvexd)", v);
    return v.isEmpty() ? 1 : 0;
}

// A minimal poller: 0x14 every pollMs, each after the last reply.
int direct(char **argv)
{
    QTcpSocket socket;
    socket.connectToHost(QString::fromLocal8Bit(argv[2]), 8899);
    if (!socket.waitForConnected(3000))
        return 1;
    const QString fifo = QString::fromLocal8Bit(argv[3]);
    const int n = QByteArray(argv[4]).toInt();
    const int pollMs = QByteArray(argv[5]).toInt();
    std::optional<bool> state;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
        const QByteArray r = socket.readAll();
        if (r.size() >= 2 && quint8(r.at(0)) == 0x94)
            state = (quint8(r.at(1)) & 0x02) != 0;
    });
    QTimer poll;
    poll.setInterval(pollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] { socket.write(QByteArray(1, char(0x14))); });
    poll.start();
    flip(fifo, false);
    if (!waitFor([&] { return state == false; }, 5000))
        return 1;
    const QList<double> v = flips(fifo, n, pollMs, [&](bool on, qint64) { return state == on; });
    report("input change seen by a minimal direct poller", v);
    return v.isEmpty() ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "commands" && argc == 8)
        return commands(argv);
    if (mode == "inputs" && argc == 9)
        return inputs(argv);
    if (mode == "direct" && argc == 6)
        return direct(argv);
    std::fprintf(stderr, "usage: bench_mqtt commands PORT USER PASSFILE MAC SIMLOG N\n"
                         "       bench_mqtt inputs PORT USER PASSFILE MAC FIFO N POLL_MS\n"
                         "       bench_mqtt direct ADDRESS FIFO N POLL_MS\n");
    return 2;
}
