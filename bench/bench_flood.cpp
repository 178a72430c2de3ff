// Parameter records at a high rate into the real main window (offscreen,
// the platform's sockets) holding 250 saved devices: 240 of them send their
// records, round robin, for 10 s at each rate; then a search must find both
// controllers. Per rate: records sent, applied, dropped by the kernel before
// the tool could read them, the window's worst stall, how long the queue
// took to read after the step, and the search.
// Runs inside the test LAN: bench/bench_flood.sh starts it and tarvex-flood.
// Hand-over in TARVEX_E2E_DIR: the client writes ready-N when step N may
// start; the script writes step-N.json (what tarvex-flood sent) when it ended.
//   bench_flood RATE...

#include "DeviceSideControls.h"
#include "KernelUdpSocket.h"
#include "TestSettings.h"

#include "DeviceList.h"
#include "DeviceUdpLink.h"
#include "Discovery.h"
#include "devices/DeviceListView.h"
#include "mainwindow/MainWindow.h"
#include "platform/Services.h"
#include "protocol/udpframes.h"
#include "protocol/Conversions.h"
#include "settings/DeviceListEntry.h"
#include "widgets/Controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr int FirstSender = 15;
constexpr int LastSender = 254;
constexpr int SavedDevices = 250;
constexpr int StepWaitMs = 60000;
constexpr int DrainWaitMs = 60000;
constexpr int SearchWaitMs = 30000;

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The senders as the settings file keeps them, and ten devices more that stay silent.
QList<DeviceListEntry> savedDevices()
{
    QList<DeviceListEntry> entries;
    for (int n = FirstSender; n <= LastSender; ++n) {
        DeviceListEntry e;
        e.ip = QStringLiteral("10.66.0.%1").arg(n);
        e.name = QStringLiteral("Flood-%1").arg(n);
        e.mac = Bytes6{0xD8, 0xB0, 0x4C, 0x66, 0x00, quint8(n)};
        e.macRead = true;
        entries << e;
    }
    for (int n = 1; entries.size() < SavedDevices; ++n) {
        DeviceListEntry e;
        e.ip = QStringLiteral("10.66.9.%1").arg(n);
        e.name = QStringLiteral("Quiet-%1").arg(n);
        e.mac = Bytes6{0xD8, 0xB0, 0x4C, 0x67, 0x00, quint8(n)};
        e.macRead = true;
        entries << e;
    }
    return entries;
}

bool touch(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = qEnvironmentVariable("TARVEX_E2E_DIR");
    QList<int> rates;
    for (int i = 1; i < argc; ++i)
        rates << QString::fromLatin1(argv[i]).toInt();
    if (dir.isEmpty() || rates.isEmpty() || rates.contains(0)) {
        std::fprintf(stderr, "usage: bench_flood RATE... (started by bench/bench_flood.sh)\n");
        return 2;
    }
    QTemporaryDir settings;
    installFontSubstitutes();
    OpenTestSettings(settings.path());
    QtServices services;
    auto window = std::make_unique<MainWindow>(testSession(), services);
    MainWindow &w = *window;
    w.show();
    if (!waitFor([&] { return w.isVisible() && w.engine().udpLink().isOpen(); }, 10000)) {
        std::fprintf(stderr, "the main window did not open its UDP endpoint\n");
        return 1;
    }

    QHash<QString, int> records;
    QObject::connect(&w.engine().discovery(), &Discovery::recordReceived, &w,
                     [&records](const QString &peer, const DeviceParamRecord &) { ++records[peer]; });
    QElapsedTimer sinceTick;
    qint64 worstGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, &w, [&] { worstGap = qMax(worstGap, sinceTick.restart()); });
    const QList<DeviceListEntry> saved = savedDevices();

    std::printf("records from %d addresses into %d saved devices, 10 s a rate\n", LastSender - FirstSender + 1,
                SavedDevices);
    int failures = 0;
    for (int step = 0; step < rates.size(); ++step) {
        w.engine().devices().clear();
        w.engine().devices().addEntries(saved);
        records.clear();
        waitFor([] { return false; }, 300); // the tiles settle first
        const qint64 dropsBefore = ReadKernelUdpSocket(ParamPort).drops;
        worstGap = 0;
        sinceTick.start();
        ticker.start();
        const QString report = dir + QStringLiteral("/step-%1.json").arg(step);
        if (!touch(dir + QStringLiteral("/ready-%1").arg(step))
            || !waitFor([&] { return QFile::exists(report); }, StepWaitMs)) {
            std::fprintf(stderr, "step %d: no report from tarvex-flood\n", step);
            return 1;
        }
        QElapsedTimer draining;
        draining.start();
        const bool drained = waitFor([&] { return !w.engine().udpLink().hasBacklog(); }, DrainWaitMs);
        const qint64 drainMs = draining.elapsed();
        ticker.stop();
        const qint64 dropped = ReadKernelUdpSocket(ParamPort).drops - dropsBefore;

        QFile reportFile(report);
        reportFile.open(QIODevice::ReadOnly);
        const QJsonObject sent = QJsonDocument::fromJson(reportFile.readAll()).object();
        const qint64 validSent = qint64(sent.value(QStringLiteral("validSent")).toDouble());
        qint64 applied = 0;
        for (int n : std::as_const(records))
            applied += n;
        const int tiles = w.deviceSide()->list()->count();

        // The search right after the step.
        QElapsedTimer searching;
        searching.start();
        searchButton(&w)->click();
        const bool ended = waitFor([&] { return searchButton(&w)->isEnabled(); }, SearchWaitMs);
        const qint64 searchMs = searching.elapsed();
        int found = 0;
        for (const auto &[ip, name] : {std::pair{"10.66.0.11", "Steady1"}, std::pair{"10.66.0.12", "Steady2"}}) {
            const DeviceTile *tile =
                w.deviceSide()->list()->tileAt(w.engine().devices().indexOfAddress(QString::fromLatin1(ip)));
            found += tile && untilFirstZero(tile->deviceName()) == QLatin1String(name);
        }
        if (found != 2 || !drained)
            ++failures;
        std::printf("%6d/s: %lld records sent, %lld applied, %lld datagrams dropped by the kernel, %lld lost in the "
                    "tool; worst stall %lld ms; queue read %lld ms after the step%s; %d tiles; search %s in %lld ms, "
                    "%d of 2 controllers\n",
                    rates.at(step), validSent, applied, dropped, qMax<qint64>(0, validSent - applied - dropped),
                    worstGap, drainMs, drained ? "" : " (not empty)", tiles, ended ? "ended" : "still running",
                    searchMs, found);
        std::fflush(stdout);
    }
    window.reset();
    CloseTestSettings();
    return failures == 0 ? 0 : 1;
}
