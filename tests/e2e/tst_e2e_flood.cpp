// A datagram flood end to end, inside the test LAN's txhost: the real main
// window (offscreen) with its own UDP endpoint, while e2e_flood.sh runs
// tarvex-flood with the addresses 10.66.0.100-199:
//   100-149 send well-formed parameter records of "Flood-N" at a known rate,
//   150-199 send random and malformed datagrams (10,000 a second, 30 s) to
//           ports 1901 and 48899 from ports 1901, 48899 and others.
// Controllers Steady1 (10.66.0.11) and Steady2 (10.66.0.12) answer a search,
// once while the flood goes on and once after it.
// What is asserted holds on a machine of any speed: the kernel's own drop
// count on port 1901 tells the records it never handed to the tool. Rates
// and stalls depend on the machine: they are printed, not asserted.
// Hand-over: the client writes ready when it listens; the script writes
// flood.json (what was sent) when the flood is over.
// tarvex-flood runs in txdev3.

#include "DeviceSideControls.h"
#include "E2EProcess.h"
#include "E2EWindow.h"
#include "KernelUdpSocket.h"

#include "devices/DeviceListView.h"
#include "mainwindow/MainWindow.h"
#include "TestSettings.h"
#include "protocol/udpframes.h"
#include "protocol/Conversions.h"
#include "session/ProgramTexts.h"
#include "Discovery.h"
#include "DeviceList.h"
#include "DeviceUdpLink.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

constexpr int FloodWaitMs = 120000;     // 30 s of flood, start-up and room
constexpr int DrainWaitMs = 120000;     // what the kernel queued, read after the flood
// However slow the machine, a window whose timers do not run this long is frozen.
constexpr qint64 FrozenMs = 5000;
constexpr qint64 MemoryGrowthKiB = 64 * 1024;
constexpr int SearchWaitMs = 15000;
constexpr int ReplyWaitMs = 5000;
constexpr int FloodSearchAfterMs = 5000;
constexpr int FloodSearchWaitMs = 20000;

const QList<QPair<QString, QString>> Controllers{{QStringLiteral("10.66.0.11"), QStringLiteral("Steady1")},
                                                 {QStringLiteral("10.66.0.12"), QStringLiteral("Steady2")}};

} // namespace

class TestE2EFlood : public E2EWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void floodLeavesToolResponsive();
    void searchAfterFloodFindsControllers();

private:
    bool controllersListed() const;
    void searchDuringFlood();
};

bool TestE2EFlood::controllersListed() const
{
    for (const auto &[ip, name] : Controllers) {
        const DeviceTile *tile = tileAt(ip);
        if (!tile || untilFirstZero(tile->deviceName()) != name)
            return false;
    }
    return true;
}

// The announcements of flood addresses keep coming, but both controllers
// answer the frame first: the first reads of the loop are theirs, whatever
// the flood had queued before the frame went out.
void TestE2EFlood::searchDuringFlood()
{
    const qint64 dropsBefore = ReadKernelUdpSocket(ParamPort).drops;
    QVERIFY(dropsBefore >= 0);
    QTest::mouseClick(searchButton(m_main.get()), Qt::LeftButton);
    QElapsedTimer took;
    took.start();
    const bool found = QTest::qWaitFor([this] { return controllersListed(); }, FloodSearchWaitMs);
    const qint64 dropped = ReadKernelUdpSocket(ParamPort).drops - dropsBefore;
    // The flood's announcements would keep the read loop going for minutes.
    m_main->engine().discovery().stop();
    qInfo("search during the flood: controllers %s after %lld ms; the kernel dropped %lld datagrams meanwhile",
          found ? "listed" : "not listed", took.elapsed(), dropped);
    // An answer the kernel dropped never reached the tool.
    if (dropped == 0)
        QVERIFY2(found, "a search during the flood did not list both controllers");
}

void TestE2EFlood::initTestCase()
{
    openServices("e2e_flood.sh");
    if (QTest::currentTestFailed())
        return;
    showMainWindow();
}

void TestE2EFlood::cleanupTestCase()
{
    closeServices();
}

void TestE2EFlood::floodLeavesToolResponsive()
{
    // Every record the tool took, by the address it came from; and those
    // since the last search emptied the list.
    // The listeners live on this stack: their context goes with it.
    QObject listeners;
    QHash<QString, int> records;
    QHash<QString, int> recordsListed;
    connect(&m_main->engine().discovery(), &Discovery::recordReceived, &listeners,
            [&](const QString &peer, const DeviceParamRecord &, const Bytes6 &) {
                ++records[peer];
                ++recordsListed[peer];
            });
    connect(&m_main->engine().discovery(), &Discovery::searchStarting, &listeners, [&] { recordsListed.clear(); });

    // A timer of the window's own thread: its worst gap is the worst stall.
    QElapsedTimer sinceTick;
    qint64 worstGap = 0;
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    ticker.setTimerType(Qt::PreciseTimer);
    connect(&ticker, &QTimer::timeout, &listeners, [&] {
        worstGap = qMax(worstGap, sinceTick.restart());
        ++ticks;
    });

    // Settle first, so the start-up's own allocations are not counted.
    QTest::qWait(500);
    const qint64 before = ResidentKiB();
    QVERIFY(before > 0);
    const qint64 dropsBefore = ReadKernelUdpSocket(ParamPort).drops;
    QVERIFY2(dropsBefore >= 0, "no UDP socket on port 1901 in /proc/net/udp");
    sinceTick.start();
    ticker.start();
    QVERIFY(Signal(m_dir + QStringLiteral("/ready")));

    QTest::qWait(FloodSearchAfterMs);
    searchDuringFlood();
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(WaitForFile(m_dir + QStringLiteral("/flood.json"), FloodWaitMs), "the flood did not end in time");
    // What the kernel still holds is read now, at whatever pace this machine has.
    QElapsedTimer draining;
    draining.start();
    QVERIFY2(QTest::qWaitFor([this] { return !m_main->engine().udpLink().hasBacklog(); }, DrainWaitMs),
             "datagrams still wait to be read");
    const qint64 drainMs = draining.elapsed();
    QTest::qWait(100);
    ticker.stop();
    const qint64 after = ResidentKiB();
    const qint64 dropped = ReadKernelUdpSocket(ParamPort).drops - dropsBefore;

    QFile reportFile(m_dir + QStringLiteral("/flood.json"));
    QVERIFY(reportFile.open(QIODevice::ReadOnly));
    const QJsonObject report = QJsonDocument::fromJson(reportFile.readAll()).object();
    const qint64 floodSent = qint64(report.value(QStringLiteral("floodSent")).toDouble());
    const qint64 validSent = qint64(report.value(QStringLiteral("validSent")).toDouble());
    qInfo("flood: %lld datagrams and %lld valid records sent in %d ms (%lld send errors); %d ticks, worst gap %lld ms; "
          "queue read %lld ms after the flood; the kernel dropped %lld datagrams on port 1901; "
          "VmRSS %lld KiB before, %lld KiB after; %d tiles",
          floodSent, validSent, report.value(QStringLiteral("elapsedMs")).toInt(),
          qint64(report.value(QStringLiteral("sendErrors")).toDouble()), ticks, worstGap, drainMs, dropped, before,
          after, list().count());
    QVERIFY(floodSent > 0);
    QVERIFY(dropped >= 0);

    // Every valid record that the kernel handed on was applied: what is
    // missing is at most what the kernel dropped. Each address that sent
    // since the search has its tile, with its name.
    const QJsonArray valid = report.value(QStringLiteral("valid")).toArray();
    QCOMPARE(valid.size(), 50);
    qint64 missing = 0;
    QStringList shortAddresses;
    int tiles = 0;
    for (const QJsonValue &v : valid) {
        const QJsonObject o = v.toObject();
        const QString address = o.value(QStringLiteral("address")).toString();
        const QString name = o.value(QStringLiteral("name")).toString();
        const int sent = o.value(QStringLiteral("sent")).toInt();
        QVERIFY(sent > 0);
        const int taken = records.value(address);
        QVERIFY2(taken <= sent, qPrintable(address));
        if (taken < sent) {
            missing += sent - taken;
            shortAddresses << QStringLiteral("%1: %2 of %3").arg(address).arg(taken).arg(sent);
        }
        if (recordsListed.value(address) == 0)
            continue;
        DeviceTile *tile = tileAt(address);
        QVERIFY2(tile, qPrintable(address));
        QCOMPARE(untilFirstZero(tile->deviceName()), name);
        QCOMPARE(tile->nameLabel()->text(), name);
        ++tiles;
    }
    QVERIFY2(missing <= dropped,
             qPrintable(QStringLiteral("%1 records not applied, the kernel dropped %2 datagrams: %3")
                            .arg(missing)
                            .arg(dropped)
                            .arg(shortAddresses.join(QStringLiteral(", ")))));
    QVERIFY(tiles > 0);

    // Alive: the window's timer kept ticking all along.
    QVERIFY2(worstGap <= FrozenMs, qPrintable(QStringLiteral("no timer ran for %1 ms").arg(worstGap)));
    // Flat memory: what the flood churned through was let go.
    QVERIFY2(after - before <= MemoryGrowthKiB,
             qPrintable(QStringLiteral("VmRSS grew by %1 KiB").arg(after - before)));
}

void TestE2EFlood::searchAfterFloodFindsControllers()
{
    QTest::mouseClick(searchButton(m_main.get()), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!searchButton(m_main.get())->isEnabled(), ReplyWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(searchButton(m_main.get())->isEnabled(), SearchWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(list().count(), 2, ReplyWaitMs);
    for (const auto &[ip, name] : Controllers) {
        DeviceTile *tile = tileAt(ip);
        QVERIFY2(tile, qPrintable(ip));
        QCOMPARE(untilFirstZero(tile->deviceName()), name);
        QVERIFY(tile->record().login.isLog);
    }
}

QTEST_MAIN(TestE2EFlood)
#include "tst_e2e_flood.moc"
