// The marks of address conflicts and of devices outside this PC's subnets
// in the main window: badge, tooltip and description of each tile, and the
// status line's count, driven through the fake endpoint and fake cards.

#include "FakeServices.h"
#include "TestFiles.h"
#include "TestFrames.h"

#include "mainwindow/MainWindow.h"
#include "protocol/untChangeFormat.h"
#include "protocol/untDevParam.h"

#include <QLabel>
#include <QtTest>

namespace {

const TBuf6 Mac3{0xD8, 0xB0, 0x4C, 0, 0, 3};

QByteArray staticRecord(const QString &name, const TBuf6 &mac, const QString &ip)
{
    TUDP_Dev_Param_Recd r;
    StrToFixedBuf(r.ucModName, name);
    r.ucUserMAC = mac;
    r.ucFlags = TUDP_Dev_Param_Recd::StaticIPFlag;
    r.ulStaticIP = StrToIPRev(ip);
    r.OutputMax = 4;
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

    TKivo_IOTScrollBox &list() { return *FMain->IOTDev; }
    void datagram(const QByteArray &bytes, const QString &peer)
    {
        FServices->Udp->Inject(bytes, QHostAddress(peer), ParamPort, QStringLiteral("eth0"));
    }
    // Hall and Barn announce and answer from Dev1, Yard from Dev2 with a
    // static address outside eth0's /24.
    void searchThree()
    {
        FMain->btn_SearchClick();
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
        InstallFontSubstitutes();
        QVERIFY(FDir.isValid());
    }

    void init()
    {
        OpenTestSettings(FDir.path());
        FServices = std::make_unique<FakeServices>();
        FMain = std::make_unique<MainWindow>(*FServices);
        FMain->Devices->clear();
        FMain->OpenUDPSvr();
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
        QCOMPARE(list().Count(), 3);
        TKivo_IOTDev *hall = list().FGet(0);
        TKivo_IOTDev *barn = list().FGet(1);
        TKivo_IOTDev *yard = list().FGet(2);

        // Two devices on one address: two tiles, each with the mark and
        // naming the other.
        QCOMPARE(hall->DevMAC(), Mac1);
        QCOMPARE(barn->DevMAC(), Mac2);
        for (TKivo_IOTDev *tile : {hall, barn}) {
            QCOMPARE(tile->AddressMarks(), int(DeviceListModel::ConflictMark));
            QVERIFY(tile->AddressMarkBadge());
            QVERIFY(!tile->AddressMarkBadge()->isHidden());
            QCOMPARE(tile->AddressMarkBadge()->property("addressMark").toString(), QStringLiteral("conflict"));
            QVERIFY(!tile->AddressMarkBadge()->pixmap().isNull());
        }
        const QString namesBarn = QStringLiteral("Address conflict: Barn (D8:B0:4C:00:00:02) also answers from this address");
        const QString namesHall = QStringLiteral("Address conflict: Hall (D8:B0:4C:00:00:01) also answers from this address");
        QCOMPARE(hall->toolTip(), QStringLiteral("Network interface: eth0\n") + namesBarn);
        QCOMPARE(barn->toolTip(), QStringLiteral("Network interface: eth0\n") + namesHall);
        QVERIFY2(hall->accessibleDescription().endsWith(QStringLiteral(", ") + namesBarn),
                 qPrintable(hall->accessibleDescription()));
        QCOMPARE(list().Model().data(list().Model().index(1), DeviceListModel::ConflictsWithRole).toStringList(),
                 QStringList{QStringLiteral("Hall (D8:B0:4C:00:00:01)")});

        // Outside the card's subnet: the milder mark, only when the card is known.
        const QString noRoute = QStringLiteral("not reachable from this PC without a route");
        QCOMPARE(yard->AddressMarks(), cardKnown ? int(DeviceListModel::OffSubnetMark) : 0);
        QCOMPARE(yard->toolTip().endsWith(noRoute), cardKnown);
        QCOMPARE(yard->accessibleDescription().endsWith(noRoute), cardKnown);
        QCOMPARE(bool(yard->AddressMarkBadge()), cardKnown);
        if (cardKnown)
            QCOMPARE(yard->AddressMarkBadge()->property("addressMark").toString(), QStringLiteral("offSubnet"));

        QCOMPARE(FMain->StateText(0), QStringLiteral(" The search found 1 address conflict(s)!"));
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
        QCOMPARE(list().Count(), 4);
        QCOMPARE(list().FGet(2)->AddressMarks(), int(DeviceListModel::ConflictMark | DeviceListModel::OffSubnetMark));
        QCOMPARE(list().FGet(3)->AddressMarks(), int(DeviceListModel::ConflictMark));

        // Deleting Barn's first entry ends the conflict on Dev1.
        FMain->Devices->remove(1);
        QCOMPARE(list().FGet(0)->AddressMarks(), 0);
        QVERIFY(list().FGet(0)->AddressMarkBadge()->isHidden());
        QCOMPARE(list().FGet(0)->toolTip(), QStringLiteral("Network interface: eth0"));
        QCOMPARE(list().FGet(1)->AddressMarks(), int(DeviceListModel::ConflictMark | DeviceListModel::OffSubnetMark));
        QCOMPARE(list().Model().conflictCount(), 1);

        FMain->btn_SearchClick();
        QCOMPARE(list().Count(), 0);
        QCOMPARE(list().Model().conflictCount(), 0);
    }
};

QTEST_MAIN(TestAddressMarks)
#include "tst_addressmarks.moc"
