// A datagram flood end to end, inside the test LAN's txhost: the real main
// window (offscreen) with its own UDP endpoint, while e2e_flood.sh runs
// tarvex-flood with the addresses 10.66.0.100-199:
//   100-149 send well-formed parameter records of "Flood-N" at a known rate,
//   150-199 send random and malformed datagrams (10,000 a second, 30 s) to
//           ports 1901 and 48899 from ports 1901, 48899 and others.
// Controllers Steady1 (10.66.0.11) and Steady2 (10.66.0.12) answer a search.
// Hand-over: the client writes ready when it listens; the script writes
// flood.json (what was sent) when the flood is over.
// tarvex-flood runs in txdev3.

#include "E2EProcess.h"
#include "E2EWindow.h"

#include "devices/untIOTDevList.h"
#include "mainwindow/MainWindow.h"
#include "session/ProgramSettings.h"
#include "protocol/untChangeFormat.h"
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
constexpr int DrainMs = 2000;           // the datagrams still queued are read meanwhile
constexpr qint64 WorstStallMs = 1000;
constexpr qint64 MemoryGrowthKiB = 64 * 1024;
constexpr int SearchWaitMs = 15000;
constexpr int ReplyWaitMs = 5000;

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

};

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
    // Every record the tool took, by the address it came from.
    // The listeners live on this stack: their context goes with it.
    QObject listeners;
    QHash<QString, int> records;
    connect(m_main->Search, &Discovery::recordReceived, &listeners,
            [&records](const QString &peer, const TUDP_Dev_Param_Recd &, const TBuf6 &) { ++records[peer]; });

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
    sinceTick.start();
    ticker.start();
    QVERIFY(Signal(m_dir + QStringLiteral("/ready")));

    QVERIFY2(WaitForFile(m_dir + QStringLiteral("/flood.json"), FloodWaitMs), "the flood did not end in time");
    QTest::qWait(DrainMs);
    ticker.stop();
    const qint64 after = ResidentKiB();

    QFile reportFile(m_dir + QStringLiteral("/flood.json"));
    QVERIFY(reportFile.open(QIODevice::ReadOnly));
    const QJsonObject report = QJsonDocument::fromJson(reportFile.readAll()).object();
    const qint64 floodSent = qint64(report.value(QStringLiteral("floodSent")).toDouble());
    const qint64 validSent = qint64(report.value(QStringLiteral("validSent")).toDouble());
    qInfo("flood: %lld datagrams and %lld valid records sent in %d ms; %d ticks, worst gap %lld ms; "
          "VmRSS %lld KiB before, %lld KiB after; %d tiles",
          floodSent, validSent, report.value(QStringLiteral("elapsedMs")).toInt(), ticks, worstGap, before, after,
          list().Count());
    // The flood really ran at the rate asked for.
    QVERIFY2(floodSent >= 250000, qPrintable(QString::number(floodSent)));
    QCOMPARE(qint64(report.value(QStringLiteral("sendErrors")).toDouble()), 0);

    // Every valid record arrived and was applied: one tile an address, with its name.
    const QJsonArray valid = report.value(QStringLiteral("valid")).toArray();
    QCOMPARE(valid.size(), 50);
    QStringList lost;
    for (const QJsonValue &v : valid) {
        const QJsonObject o = v.toObject();
        const QString address = o.value(QStringLiteral("address")).toString();
        const QString name = o.value(QStringLiteral("name")).toString();
        const int sent = o.value(QStringLiteral("sent")).toInt();
        QVERIFY(sent > 0);
        if (records.value(address) != sent)
            lost << QStringLiteral("%1: %2 of %3").arg(address).arg(records.value(address)).arg(sent);
        TKivo_IOTDev *tile = tileAt(address);
        QVERIFY2(tile, qPrintable(address));
        QCOMPARE(UntilFirstZero(tile->DevName()), name);
        QCOMPARE(tile->NameLabel()->text(), name);
    }
    QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("records not applied: ") + lost.join(QStringLiteral(", "))));

    // Responsive: the window's timer kept ticking all along.
    QVERIFY2(worstGap <= WorstStallMs, qPrintable(QStringLiteral("worst stall %1 ms").arg(worstGap)));
    // Flat memory: what the flood churned through was let go.
    QVERIFY2(after - before <= MemoryGrowthKiB,
             qPrintable(QStringLiteral("VmRSS grew by %1 KiB").arg(after - before)));
}

void TestE2EFlood::searchAfterFloodFindsControllers()
{
    QTest::mouseClick(m_main->btn_Search, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->btn_Search->isEnabled(), ReplyWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_main->btn_Search->isEnabled(), SearchWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(list().Count(), 2, ReplyWaitMs);
    const QList<QPair<QString, QString>> expected{{QStringLiteral("10.66.0.11"), QStringLiteral("Steady1")},
                                                  {QStringLiteral("10.66.0.12"), QStringLiteral("Steady2")}};
    for (const auto &[ip, name] : expected) {
        TKivo_IOTDev *tile = tileAt(ip);
        QVERIFY2(tile, qPrintable(ip));
        QCOMPARE(UntilFirstZero(tile->DevName()), name);
        QVERIFY(tile->Record().login.IsLog);
    }
}

QTEST_MAIN(TestE2EFlood)
#include "tst_e2e_flood.moc"
