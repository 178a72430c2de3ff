// The marks of address conflicts and of devices outside this PC's subnets
// in the main window: badge, tooltip and description of each tile, and the
// status line's count, driven through the fake endpoint and fake cards.

#include "FakeServices.h"
#include "TestFiles.h"
#include "TestFrames.h"

#include "mainwindow/MainWindow.h"
#include "protocol/Conversions.h"
#include "protocol/DeviceParamRecord.h"

#include <QLabel>
#include <QtTest>

namespace {

const Bytes6 Mac3{0xD8, 0xB0, 0x4C, 0, 0, 3};

QByteArray staticRecord(const QString &name, const Bytes6 &mac, const QString &ip)
{
    DeviceParamRecord r;
    strToFixedBuf(r.ucModName, name);
    r.ucUserMAC = mac;
    r.ucFlags = DeviceParamRecord::StaticIPFlag;
    r.ulStaticIP = strToIpRev(ip);
    r.outputMax = 4;
    return r.toBytes();
}

NetInterface eth0()
{
    NetInterface i;
    i.name = QStringLiteral("eth0");
    i.up = i.running = i.canBroadcast = true;
    i.addresses << InterfaceAddress{QHostAddress(QStringLiteral("10.66.0.1")), QHostAddress(QStringLiteral("10.66.0.255")), 24};
    return i;
}

} // namespace

class TestAddressMarks : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;
    std::unique_ptr<FakeServices> FServices;
    std::unique_ptr<MainWindow> FMain;

    DeviceListView &list() { return *FMain->deviceSide()->list(); }
    void datagram(const QByteArray &bytes, const QString &peer)
    {
        FServices->Udp->Inject(bytes, QHostAddress(peer), ParamPort, QStringLiteral("eth0"));
    }
    // Hall and Barn announce and answer from Dev1, Yard from Dev2 with a
    // static address outside eth0's /24.
    void searchThree()
    {
        FMain->deviceSide()->startSearch();
        datagram(announce(Dev1, Mac1), Dev1);
        datagram(announce(Dev1, Mac2), Dev1);
        datagram(announce(Dev2, Mac3), Dev2);
        datagram(staticRecord(QStringLiteral("Hall"), Mac1, Dev1), Dev1);
        datagram(staticRecord(QStringLiteral("Barn"), Mac2, Dev1), Dev1);
        datagram(staticRecord(QStringLiteral("Yard"), Mac3, QStringLiteral("192.168.5.5")), Dev2);
    }

private slots:
    void initTestCase()
    {
        installFontSubstitutes();
        QVERIFY(FDir.isValid());
    }

    void init()
    {
        OpenTestSettings(FDir.path());
        FServices = std::make_unique<FakeServices>();
        FMain = std::make_unique<MainWindow>(testSession(), *FServices);
        FMain->engine().devices().clear();
        FMain->openUdpSvr();
    }

    void cleanup()
    {
        FMain.reset();
        FServices.reset();
        CloseTestSettings();
    }

    // Rows: whether the PC's card is known to the window when the search
    // starts (the window reads the cards again at each search).
    void marksShown_data()
    {
        QTest::addColumn<bool>("cardKnown");
        QTest::newRow("eth0 on 10.66.0.0/24") << true;
        QTest::newRow("no card known") << false;
    }

    void marksShown()
    {
        QFETCH(bool, cardKnown);
        if (cardKnown)
            FServices->Interfaces << eth0();
        searchThree();
        QCOMPARE(list().count(), 3);
        DeviceTile *hall = list().tileAt(0);
        DeviceTile *barn = list().tileAt(1);
        DeviceTile *yard = list().tileAt(2);

        // Two devices on one address: two tiles, each with the mark and
        // naming the other.
        QCOMPARE(hall->deviceMac(), Mac1);
        QCOMPARE(barn->deviceMac(), Mac2);
        for (DeviceTile *tile : {hall, barn}) {
            QCOMPARE(tile->addressMarks(), int(DeviceListModel::ConflictMark));
            QVERIFY(tile->addressMarkBadge());
            QVERIFY(!tile->addressMarkBadge()->isHidden());
            QCOMPARE(tile->addressMarkBadge()->property("addressMark").toString(), QStringLiteral("conflict"));
            QVERIFY(!tile->addressMarkBadge()->pixmap().isNull());
        }
        const QString namesBarn = QStringLiteral("Address conflict: Barn (D8:B0:4C:00:00:02) also answers from this address");
        const QString namesHall = QStringLiteral("Address conflict: Hall (D8:B0:4C:00:00:01) also answers from this address");
        QCOMPARE(hall->toolTip(), QStringLiteral("Network interface: eth0\n") + namesBarn);
        QCOMPARE(barn->toolTip(), QStringLiteral("Network interface: eth0\n") + namesHall);
        QVERIFY2(hall->accessibleDescription().endsWith(QStringLiteral(", ") + namesBarn),
                 qPrintable(hall->accessibleDescription()));
        QCOMPARE(list().model().data(list().model().index(1), DeviceListModel::ConflictsWithRole).toStringList(),
                 QStringList{QStringLiteral("Hall (D8:B0:4C:00:00:01)")});

        // Outside the card's subnet: the milder mark, only when the card is known.
        const QString noRoute = QStringLiteral("not reachable from this PC without a route");
        QCOMPARE(yard->addressMarks(), cardKnown ? int(DeviceListModel::OffSubnetMark) : 0);
        QCOMPARE(yard->toolTip().endsWith(noRoute), cardKnown);
        QCOMPARE(yard->accessibleDescription().endsWith(noRoute), cardKnown);
        QCOMPARE(bool(yard->addressMarkBadge()), cardKnown);
        if (cardKnown)
            QCOMPARE(yard->addressMarkBadge()->property("addressMark").toString(), QStringLiteral("offSubnet"));

        QCOMPARE(FMain->stateText(0), QStringLiteral(" The search found 1 address conflict(s)!"));
    }

    // A device that leaves the shared address takes the mark off both
    // tiles; a new search starts without marks.
    void marksFollowTheList()
    {
        FServices->Interfaces << eth0();
        searchThree();
        datagram(announce(Dev2, Mac2), Dev2);
        // Barn now answers from Dev2 too: its own entry there is new, the
        // one on Dev1 stays until the next search; Yard and Barn conflict.
        datagram(staticRecord(QStringLiteral("Barn"), Mac2, Dev2), Dev2);
        QCOMPARE(list().count(), 4);
        QCOMPARE(list().tileAt(2)->addressMarks(), int(DeviceListModel::ConflictMark | DeviceListModel::OffSubnetMark));
        QCOMPARE(list().tileAt(3)->addressMarks(), int(DeviceListModel::ConflictMark));

        // Deleting Barn's first entry ends the conflict on Dev1.
        FMain->engine().devices().remove(1);
        QCOMPARE(list().tileAt(0)->addressMarks(), 0);
        QVERIFY(list().tileAt(0)->addressMarkBadge()->isHidden());
        QCOMPARE(list().tileAt(0)->toolTip(), QStringLiteral("Network interface: eth0"));
        QCOMPARE(list().tileAt(1)->addressMarks(), int(DeviceListModel::ConflictMark | DeviceListModel::OffSubnetMark));
        QCOMPARE(list().model().conflictCount(), 1);

        FMain->deviceSide()->startSearch();
        QCOMPARE(list().count(), 0);
        QCOMPARE(list().model().conflictCount(), 0);
    }
};

QTEST_MAIN(TestAddressMarks)
#include "tst_addressmarks.moc"
