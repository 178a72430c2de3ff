// Address marks in the test LAN, inside txhost: the real main window
// (offscreen) with the platform's own endpoint and network cards, then
// tarvexctl, against the simulators e2e_conflicts.sh starts:
//   10.66.0.11  Hall  D8:B0:4C:00:00:71   (txdev1)
//   10.66.0.11  Barn  D8:B0:4C:00:00:72   (txdev2, same address)
//   10.66.0.13  Yard  D8:B0:4C:00:00:73   (txdev3; its record's static
//                                          address 192.168.5.5 is outside
//                                          eth0's /24)
// Searches run on the real timers; every wait is bounded.

#include "DeviceSideControls.h"
#include "E2EWindow.h"

#include "protocol/Conversions.h"
#include "session/ProgramTexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

// Searches once through the main window and once through tarvexctl, and expects both to report the
// same shared address and the same unreachable device. The slots run in the order of their
// declaration and share the window that initTestCase() shows. The tarvexctl slot must come last,
// as it destroys that window.
constexpr int SearchWaitMs = 15000; // 2000 ms window, 200 ms a read, and room
// Bounds the wait for the tiles once the search button is enabled again.
constexpr int ReplyWaitMs = 5000;

// Held by two devices, so a lookup by address cannot tell them apart; the test finds its tiles
// through tileNamed() instead.
const QString Shared = QStringLiteral("10.66.0.11");
const QString YardAddress = QStringLiteral("10.66.0.13");

} // namespace

class TestE2EConflicts : public E2EWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoDevicesOnOneAddressAreTwoMarkedTiles();
    void tarvexctlReportsTheSame();

private:
    // Walks the list and compares each name up to its first zero. The first match wins; without
    // one the result is nullptr, which the caller must check.
    DeviceTile *tileNamed(const QString &name) const
    {
        for (int i = 0; i < list().count(); ++i) {
            if (untilFirstZero(list().tileAt(i)->deviceName()) == name)
                return list().tileAt(i);
        }
        return nullptr;
    }
};

void TestE2EConflicts::initTestCase()
{
    openServices("e2e_conflicts.sh");
    // A failed QVERIFY inside openServices() returns only from that helper, so the failure has to
    // be asked for here before the window is made on missing services.
    if (QTest::currentTestFailed())
        return;
    showMainWindow();
}

void TestE2EConflicts::cleanupTestCase()
{
    closeServices();
}

void TestE2EConflicts::twoDevicesOnOneAddressAreTwoMarkedTiles()
{
    QVERIFY(searchButton(m_main.get())->isEnabled());
    QTest::mouseClick(searchButton(m_main.get()), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(searchButton(m_main.get())->isEnabled(), SearchWaitMs);
    // Exactly three: the two devices on one address must not be merged into one tile.
    QTRY_COMPARE_WITH_TIMEOUT(list().count(), 3, ReplyWaitMs);

    DeviceTile *hall = tileNamed(QStringLiteral("Hall"));
    DeviceTile *barn = tileNamed(QStringLiteral("Barn"));
    DeviceTile *yard = tileNamed(QStringLiteral("Yard"));
    QVERIFY(hall && barn && yard);
    QCOMPARE(hall->shownAddress(), Shared);
    QCOMPARE(barn->shownAddress(), Shared);
    // The outer parentheses keep the commas of the braces from splitting the macro's arguments.
    QCOMPARE(hall->deviceMac(), (Bytes6{0xD8, 0xB0, 0x4C, 0, 0, 0x71}));
    QCOMPARE(barn->deviceMac(), (Bytes6{0xD8, 0xB0, 0x4C, 0, 0, 0x72}));
    const QString conflict = langText(QStringLiteral("lang_Hint_AddrConflict"));
    // Pairs each tile with the text naming the other device, since each tooltip must point at its
    // counterpart and not at itself.
    for (auto [tile, other] : {std::pair{hall, QStringLiteral("Barn (D8:B0:4C:00:00:72)")},
                               std::pair{barn, QStringLiteral("Hall (D8:B0:4C:00:00:71)")}}) {
        // Compared as a whole, so any further mark on the tile would fail too.
        QCOMPARE(tile->addressMarks(), int(DeviceListModel::ConflictMark));
        QVERIFY(tile->addressMarkBadge() && tile->addressMarkBadge()->isVisible());
        QCOMPARE(tile->addressMarkBadge()->property("addressMark").toString(), QStringLiteral("conflict"));
        QVERIFY2(tile->toolTip().endsWith(conflict.arg(other)), qPrintable(tile->toolTip()));
    }

    QCOMPARE(yard->shownAddress(), YardAddress);
    QCOMPARE(yard->addressMarks(), int(DeviceListModel::OffSubnetMark));
    QVERIFY(yard->addressMarkBadge() && yard->addressMarkBadge()->isVisible());
    QVERIFY2(yard->toolTip().endsWith(langText(QStringLiteral("lang_Hint_AddrOffSubnet"))), qPrintable(yard->toolTip()));

    // The status counts 1 although two tiles are marked: it counts the shared address, not the
    // devices on it.
    QCOMPARE(status(), QLatin1Char(' ') + langText(QStringLiteral("lang_Hint_AddrConflicts")).arg(1));
}

// The window lets the UDP ports go first: tarvexctl binds them itself.
void TestE2EConflicts::tarvexctlReportsTheSame()
{
    m_main.reset();
    QProcess p;
    p.start(qEnvironmentVariable("TARVEX_CTL"), {QStringLiteral("search"), QStringLiteral("--json")});
    QVERIFY(p.waitForFinished(30000));
    // Checked before the exit code, which has a meaning only after a normal end.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QJsonObject doc = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    QCOMPARE(doc.value(QStringLiteral("conflicts")).toInt(), 1);
    // Folds each device into one text, "address [MACs in conflict] reachable", so a single
    // comparison covers all three.
    QHash<QString, QString> seen;
    for (const QJsonValue &v : doc.value(QStringLiteral("devices")).toArray()) {
        const QJsonObject o = v.toObject();
        QStringList others;
        for (const QJsonValue &m : o.value(QStringLiteral("conflictsWith")).toArray())
            others << m.toString();
        seen.insert(o.value(QStringLiteral("name")).toString(),
                    QStringLiteral("%1 [%2] %3")
                        .arg(o.value(QStringLiteral("address")).toString(), others.join(QLatin1Char(',')))
                        .arg(o.value(QStringLiteral("reachable")).toBool() ? QStringLiteral("true") : QStringLiteral("false")));
    }
    QCOMPARE(seen.value(QStringLiteral("Hall")), QStringLiteral("10.66.0.11 [D8:B0:4C:00:00:72] true"));
    QCOMPARE(seen.value(QStringLiteral("Barn")), QStringLiteral("10.66.0.11 [D8:B0:4C:00:00:71] true"));
    // No conflict, yet not reachable: the counterpart of the off-subnet mark on the tile.
    QCOMPARE(seen.value(QStringLiteral("Yard")), QStringLiteral("10.66.0.13 [] false"));
    QCOMPARE(seen.size(), 3);
}

// Widgets need the QApplication this macro makes.
QTEST_MAIN(TestE2EConflicts)
#include "tst_e2e_conflicts.moc"
