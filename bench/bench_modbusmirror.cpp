// Reads from the mirror while many devices are polled: tarvexd's Modbus map
// and server in this process, the device links on answering fake sockets (no
// network to the devices) polled every POLL_MS, and libmodbus clients on
// threads of their own over loopback. Prints the clients' figures and the
// poll traffic meanwhile; bounded by the request count.
// Usage: bench_modbusmirror [devices [poll_ms [clients [requests]]]]
#include "AnsweringClientSocket.h"
#include "DeviceLink.h"
#include "ModbusLoad.h"
#include "ModbusRequestHandler.h"
#include "ModbusServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdlib>
#include <thread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int devices = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 1000) : 250;
    const int pollMs = argc > 2 ? std::clamp(std::atoi(argv[2]), 100, 60000) : 1000;
    const int clients = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 32) : 4;
    const int requests = argc > 4 ? std::clamp(std::atoi(argv[4]), 1, 1000000) : 25000;

    // Borrowed pointers: each socket is owned by its link, so these stay valid only as long as
    // links keeps its elements.
    std::vector<AnsweringClientSocket *> sockets;
    std::vector<std::unique_ptr<DeviceLink>> links;
    for (int i = 0; i < devices; ++i) {
        auto socket = std::make_unique<AnsweringClientSocket>(8, 8, 2);
        sockets.push_back(socket.get());
        links.push_back(std::make_unique<DeviceLink>(std::move(socket), pollMs));
        links.back()->start(QStringLiteral("10.66.%1.%2").arg(i / 200).arg(11 + i % 200), 8899);
        sockets.back()->AcceptConnection();
    }
    QElapsedTimer wait;
    wait.start();
    const auto online = [&] {
        return std::all_of(links.begin(), links.end(), [](const auto &l) { return l->isOnline(); });
    };
    // The links need the event loop to come online; the wait ends after 10 s at the latest, and
    // the state is then tested once more.
    while (!online() && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!online()) {
        std::fprintf(stderr, "the fake devices did not come online\n");
        return 1;
    }
    // 247 is the highest unit address in Modbus. With 250 devices the last three are still polled
    // and counted, but no client reads them.
    const int units = std::min(devices, 247);
    // Units count from 1 and links from 0, so unit 1 is links[0]. Both lambdas hold references to
    // locals, which must outlive the handler.
    ModbusRequestHandler handler([&](int unit) { return unit <= units ? links.at(size_t(unit - 1)).get() : nullptr; },
                                 [&](int unit) { return unit >= 1 && unit <= units; });
    ModbusSettings settings;
    settings.listen = QStringLiteral("127.0.0.1:0");
    // Port 0 lets the system pick a free port; the clients get the real one from server.port().
    settings.port = 0;
    ModbusServer server(settings, handler);
    QString error;
    if (!server.listen(&error)) {
        std::fprintf(stderr, "listen: %s\n", qPrintable(error));
        return 1;
    }

    const auto frames = [&] {
        qsizetype n = 0;
        for (const AnsweringClientSocket *s : sockets)
            n += s->Sent.size();
        return n;
    };
    // Taken before the load starts, so the frames of the connection phase drop out of the
    // difference.
    const qsizetype framesBefore = frames();
    ModbusLoadResult result;
    std::atomic<bool> done{false};
    // The blocking clients run on their own thread because this one must keep its event loop
    // turning for the device polls. The result is written before done is set.
    std::thread load([&] {
        result = modbusReads("127.0.0.1", server.port(), clients, requests, units);
        done = true;
    });
    QTimer check;
    // Polling the flag ends the loop even if the load finishes before exec() starts, when a direct
    // quit() would be lost.
    QObject::connect(&check, &QTimer::timeout, &app, [&] {
        if (done)
            app.quit();
    });
    check.start(10);
    app.exec();
    // After the join, result can be read here without a lock.
    load.join();
    const qsizetype polled = frames() - framesBefore;

    // The rate divides by the clients' own seconds, and shows 0 if no time was measured.
    std::printf("%d devices polled every %d ms (%lld device requests, %.0f/s, during the load)\n", devices, pollMs,
                static_cast<long long>(polled), result.seconds > 0 ? double(polled) / result.seconds : 0.0);
    std::printf("%d clients: ", clients);
    result.print("reads from the mirror");
    return result.errors == 0 ? 0 : 1;
}
