// tarvex-flood: a bounded datagram flood against the tool's UDP ports, for the
// test LAN only. It sends random and malformed frames from one part of its
// addresses and well-formed parameter records from the other at a known rate,
// stops by itself, and writes what it sent as JSON.

#include "FloodFrames.h"
#include "FloodOptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <vector>

namespace {

using namespace flood;

// True when every IPv4 address here (loopback aside) lies in the test LAN and
// there is at least one: the flooder then runs inside a test namespace.
bool onlyTestLanAddresses()
{
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    bool any = false;
    bool outside = false;
    for (ifaddrs *i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        const quint32 a = ntohl(reinterpret_cast<const sockaddr_in *>(i->ifa_addr)->sin_addr.s_addr);
        if ((a >> 24) == 127)
            continue;
        if ((a & TestLanMask) != TestLanNet)
            outside = true;
        any = true;
    }
    ::freeifaddrs(list);
    return any && !outside;
}

// A UDP socket bound to address:port (port 0: any), non-blocking; -1 on failure.
int boundSocket(quint32 address, quint16 port, QString &error)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = QString::fromLocal8Bit(strerror(errno));
        return -1;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0) {
        error = QStringLiteral("bind %1:%2: %3").arg(AddressText(address)).arg(port).arg(QString::fromLocal8Bit(strerror(errno)));
        ::close(fd);
        return -1;
    }
    return fd;
}

// The three sockets of one sending address: from 1901, from 48899, from any port.
struct Source
{
    quint32 address = 0;
    int param = -1;
    int module = -1;
    int other = -1;
    qint64 validSent = 0;
    QString name;
    std::array<quint8, 6> mac{};
};

void closeAll(std::vector<Source> &sources)
{
    for (Source &s : sources) {
        for (int fd : {s.param, s.module, s.other}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    FloodOptions o;
    QString error;
    QString help;
    if (!ParseFloodOptions(app.arguments(), o, error, &help)) {
        fprintf(stderr, "tarvex-flood: %s\n", qPrintable(error));
        return 2;
    }
    if (!help.isEmpty()) {
        fprintf(stdout, "%s", qPrintable(help));
        return 0;
    }
    // No switch lifts this: a flood belongs inside the test LAN's namespaces.
    if (!onlyTestLanAddresses()) {
        fprintf(stderr, "tarvex-flood: refusing to run: this network has addresses outside the test LAN 10.66.0.0/24; "
                        "start it with ip netns exec inside the test LAN\n");
        return 3;
    }

    std::vector<Source> flooders;
    std::vector<Source> validators;
    for (int n = o.firstSource; n <= o.lastSource; ++n) {
        Source s;
        s.address = TestLanNet | quint32(n);
        const bool valid = n >= o.firstValid && n <= o.lastValid;
        s.param = boundSocket(s.address, 1901, error);
        if (s.param >= 0 && !valid) {
            s.module = boundSocket(s.address, 48899, error);
            if (s.module >= 0)
                s.other = boundSocket(s.address, 0, error);
        }
        (valid ? validators : flooders).push_back(s);
        if (s.param < 0 || (!valid && s.other < 0)) {
            fprintf(stderr, "tarvex-flood: %s (is %s an address here?)\n", qPrintable(error), qPrintable(AddressText(s.address)));
            closeAll(flooders);
            closeAll(validators);
            return 1;
        }
        if (valid) {
            Source &v = validators.back();
            v.name = QStringLiteral("Flood-%1").arg(n);
            v.mac = {0xD8, 0xB0, 0x4C, 0x66, 0x00, quint8(n)};
        }
    }

    FloodFrames frames(o.seed);
    std::mt19937 pick(o.seed ^ 0x9E3779B9u);
    std::array<qint64, KindCount> sent{};
    qint64 sendErrors = 0;
    qint64 total = 0;
    qint64 floodDone = 0;
    qint64 validDone = 0;

    const auto sendTo = [&](int fd, quint16 port, const QByteArray &bytes) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(o.target);
        ++total;
        if (::sendto(fd, bytes.constData(), size_t(bytes.size()), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to) < 0) {
            ++sendErrors;
            return false;
        }
        return true;
    };

    // Paced in steps of about a millisecond; a late step sends at most a
    // hundredth of a second's worth, so a stall never turns into a burst.
    const qint64 durationMs = qint64(o.seconds) * 1000;
    const qint64 floodStepCap = qMax(1, o.rate / 100);
    const qint64 validStepCap = qMax(1, o.validRate / 100);
    QElapsedTimer clock;
    clock.start();
    qint64 elapsed = 0;
    while ((elapsed = clock.elapsed()) < durationMs && total < MaxDatagrams) {
        const qint64 floodDue = qint64(o.rate) * elapsed / 1000;
        for (qint64 step = 0; floodDone < floodDue && step < floodStepCap; ++step, ++floodDone) {
            const Datagram d = frames.next();
            const Source &s = flooders.at(std::uniform_int_distribution<size_t>(0, flooders.size() - 1)(pick));
            const int fd = d.sourcePort == 1901 ? s.param : d.sourcePort == 48899 ? s.module : s.other;
            if (sendTo(fd, d.targetPort, d.bytes))
                ++sent[size_t(d.kind)];
        }
        const qint64 validDue = qint64(o.validRate) * elapsed / 1000;
        for (qint64 step = 0; validDone < validDue && step < validStepCap; ++step, ++validDone) {
            Source &s = validators.at(size_t(validDone % qint64(validators.size())));
            const quint32 a = s.address;
            const QByteArray record = FloodFrames::ValidRecord(
                s.name, {quint8(a >> 24), quint8(a >> 16), quint8(a >> 8), quint8(a)}, s.mac);
            if (sendTo(s.param, 1901, record))
                ++s.validSent;
        }
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
    }

    QJsonObject kinds;
    qint64 floodSent = 0;
    for (int k = 0; k < KindCount; ++k) {
        kinds.insert(QString::fromLatin1(KindName(Kind(k))), double(sent[size_t(k)]));
        floodSent += sent[size_t(k)];
    }
    QJsonArray valid;
    qint64 validSent = 0;
    for (const Source &s : validators) {
        valid.append(QJsonObject{{QStringLiteral("address"), AddressText(s.address)},
                                 {QStringLiteral("name"), s.name},
                                 {QStringLiteral("sent"), double(s.validSent)}});
        validSent += s.validSent;
    }
    const QJsonObject summary{{QStringLiteral("target"), AddressText(o.target)},
                              {QStringLiteral("seconds"), o.seconds},
                              {QStringLiteral("elapsedMs"), double(elapsed)},
                              {QStringLiteral("flood"), kinds},
                              {QStringLiteral("floodSent"), double(floodSent)},
                              {QStringLiteral("validSent"), double(validSent)},
                              {QStringLiteral("sendErrors"), double(sendErrors)},
                              {QStringLiteral("valid"), valid}};
    closeAll(flooders);
    closeAll(validators);
    const QByteArray json = QJsonDocument(summary).toJson(QJsonDocument::Compact);
    fprintf(stdout, "%s\n", json.constData());
    if (!o.report.isEmpty()) {
        QFile f(o.report);
        if (!f.open(QIODevice::WriteOnly) || f.write(json + '\n') != json.size() + 1) {
            fprintf(stderr, "tarvex-flood: cannot write %s\n", qPrintable(o.report));
            return 1;
        }
    }
    return 0;
}
