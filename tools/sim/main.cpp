// tarvex-sim: one simulated controller (or module) for the test LAN.

#include "SimOptions.h"
#include "SimServer.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// SIGTERM and SIGINT end the event loop through this pipe, so the trace is
// closed properly and the sanitizers' exit checks run.
int signalPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

// The address the device announces: the first IPv4 address of this (network
// namespace's) machine that is not loopback.
bool firstIPv4(Bytes4 &ip)
{
    const auto all = QNetworkInterface::allAddresses();
    for (const QHostAddress &a : all) {
        if (a.protocol() != QAbstractSocket::IPv4Protocol || a.isLoopback())
            continue;
        const quint32 v = a.toIPv4Address();
        ip = Bytes4{quint8(v >> 24), quint8(v >> 16), quint8(v >> 8), quint8(v)};
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvex-sim"));

    QStringList args = app.arguments();
    // Not a device option: lifts the guard against running outside a test namespace.
    const bool anyNetwork = args.removeAll(QStringLiteral("--unsafe-any-network")) > 0;

    sim::TSimOptions options;
    QString error;
    QString help;
    if (!sim::ParseSimOptions(args, options, error, &help)) {
        fprintf(stderr, "tarvex-sim: %s\n", qPrintable(error));
        return 2;
    }
    if (!help.isEmpty()) {
        fprintf(stdout, "%s", qPrintable(help));
        return 0;
    }
    // The simulator answers broadcasts and listens on device ports: it belongs
    // inside the test LAN's namespaces, never on a real network.
    if (!anyNetwork && !sim::OnlyTestLanAddresses()) {
        fprintf(stderr, "tarvex-sim: refusing to run: this network has addresses outside the test LAN %s and %s; "
                        "start it with ip netns exec inside the test LAN (tests/e2e/netlan up N [M])\n",
                sim::TestLanSubnet, sim::TestLanSubnet2);
        return 3;
    }
    if (!options.ipGiven && !firstIPv4(options.device.ip)) {
        fprintf(stderr, "tarvex-sim: no IPv4 address here; pass --ip\n");
        return 2;
    }

    sim::TSimServer server(options);
    if (!server.start(&error)) {
        fprintf(stderr, "tarvex-sim: %s\n", qPrintable(error));
        return 1;
    }
    QObject::connect(&server, &sim::TSimServer::quitRequested, &app, &QCoreApplication::quit);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        auto *stop = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(stop, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        struct sigaction sa {};
        sa.sa_handler = onStopSignal;
        ::sigaction(SIGTERM, &sa, nullptr);
        ::sigaction(SIGINT, &sa, nullptr);
    }
    fprintf(stdout, "%s\n", qPrintable(server.banner()));
    fflush(stdout);
    return app.exec();
}
