// From the connect to the last reply of the initial read sequence (0x7E,
// 0x0A, 0x14, 0x24 chained by their replies) against a simulated controller
// in the test LAN: the real main window (offscreen) and sockets, run inside
// txhost by bench_ioread.sh. Each round is a refresh click on the device's
// tile, which closes and reopens the connection; the time runs from the
// client's connect event to the handling of the PWM reply that ends the
// sequence. The parameter read that goes out on connect is answered at the
// same time, as in real use.
// Usage: bench_ioread DEVICE_IP DEVICE_MAC [rounds]
#include "TestSettings.h"
#include "devices/DeviceListView.h"
#include "iopanel/IoControlArea.h"
#include "session/ProgramTexts.h"
#include "mainwindow/MainWindow.h"
#include "widgets/Controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_ioread DEVICE_IP DEVICE_MAC [rounds]\n");
        return 2;
    }
    const QString ip = QString::fromLocal8Bit(argv[1]);
    const Bytes6 mac = strToMac(QString::fromLocal8Bit(argv[2]));
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 50;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    installFontSubstitutes();
    OpenTestSettings(dir.path());
    QtServices services;
    auto w = std::make_unique<MainWindow>(testSession(), services);
    w->show();
    QCoreApplication::processEvents();

    // A LAN tile that the device has accepted: a click connects at once.
    DeviceRecord device = w->engine().devices().newRecord();
    device.address = ip;
    device.mac = mac;
    device.login.isLog = true;
    w->engine().devices().add(device);

    QElapsedTimer clock;
    qint64 connectedAt = -1;
    qint64 endedAt = -1;
    QObject::connect(&w->engine().ioSession(), &IoSession::linkStateChanged, [&](IoSession::LinkState state) {
        if (state == IoSession::LinkState::Connected)
            connectedAt = clock.nsecsElapsed();
    });
    // Connected after the window's own handler: runs once the PWM reply has
    // ended the read sequence and reached the panels.
    QObject::connect(&w->engine().ioSession(), &IoSession::report, [&](const IoSession::Report &report) {
        if (connectedAt >= 0 && endedAt < 0 && report.kind == IoSession::Report::PwmRead
            && !w->engine().ioSession().readSequenceRunning())
            endedAt = clock.nsecsElapsed();
    });

    QList<qint64> ns;
    int failures = 0;
    for (int r = 0; r < rounds + 1; ++r) {
        connectedAt = endedAt = -1;
        clock.start();
        // The tile's click, then its refresh link: both connect again.
        w->selectDevice(0);
        QElapsedTimer limit;
        limit.start();
        while (endedAt < 0 && limit.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (endedAt < 0) {
            ++failures;
            continue;
        }
        // The first round warms up the address resolution and the caches.
        if (r > 0)
            ns << endedAt - connectedAt;
        // Let the parameter record and any straggler arrive before the next round.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 30)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    if (ns.isEmpty() || w->ioArea()->outCount() <= 0) {
        std::fprintf(stderr, "no read sequence completed (%d failed)\n", failures);
        return 1;
    }
    std::sort(ns.begin(), ns.end());
    qint64 total = 0;
    for (qint64 v : ns)
        total += v;
    std::printf("initial read sequence against %s: %lld rounds, %d failed, counts %d/%d/%d\n", qPrintable(ip),
                qlonglong(ns.size()), failures, w->ioArea()->outCount(), w->ioArea()->inCount(),
                w->ioArea()->pwmCount());
    std::printf("connect to last reply  mean %7.3f ms  median %7.3f ms  best %7.3f ms  worst %7.3f ms\n",
                total / 1e6 / ns.size(), ns.at(ns.size() / 2) / 1e6, ns.first() / 1e6, ns.last() / 1e6);
    w.reset();
    CloseTestSettings();
    return failures == 0 ? 0 : 1;
}
