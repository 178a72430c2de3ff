// What the LAN's reports do to the device list, without any window: records
// add or update by address, a refused login marks the device after its link
// holder heard of it, module replies add remote entries, a search empties.

#include "FakeSockets.h"
#include "TestFrames.h"

#include "DeviceList.h"
#include "DeviceListUpdater.h"
#include "DeviceUdpLink.h"
#include "Discovery.h"
#include "protocol/udpframes.h"
#include "settings/DeviceListEntry.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

QByteArray record(const QString &name)
{
    DeviceParamRecord r;
    strToFixedBuf(r.ucModName, name);
    return r.toBytes();
}

// A record that carries its device's own MAC, as a controller sends it.
QByteArray record(const QString &name, const Bytes6 &mac)
{
    DeviceParamRecord r;
    strToFixedBuf(r.ucModName, name);
    r.ucUserMAC = mac;
    return r.toBytes();
}

Bytes6 macOf(int last)
{
    return Bytes6{0xD8, 0xB0, 0x4C, 0, 0, quint8(last)};
}

} // namespace

class TestDeviceListUpdater : public QObject
{
    Q_OBJECT

private:
    FakeUdpEndpoint *FUdp = nullptr;
    std::unique_ptr<DeviceUdpLink> FLink;
    std::unique_ptr<Discovery> FSearch;
    std::unique_ptr<DeviceList> FDevices;
    std::unique_ptr<DeviceListUpdater> FUpdater;

    void datagram(const QByteArray &bytes, const QString &peer, quint16 port = ParamPort,
                  const QString &interfaceName = QString())
    {
        FUdp->Inject(bytes, QHostAddress(peer), port, interfaceName);
    }
    QString name(int index) const { return untilFirstZero(FDevices->at(index).nameText()); }

private slots:
    void init()
    {
        auto endpoint = std::make_unique<FakeUdpEndpoint>();
        FUdp = endpoint.get();
        FLink = std::make_unique<DeviceUdpLink>(std::move(endpoint));
        FSearch = std::make_unique<Discovery>(*FLink);
        FDevices = std::make_unique<DeviceList>();
        FDevices->setDefaultLogin(LogRecord::withCredentials(QStringLiteral("admin"), QStringLiteral("tesvo")));
        FUpdater = std::make_unique<DeviceListUpdater>(*FSearch, *FDevices);
        QVERIFY(FSearch->open());
    }

    void cleanup()
    {
        FUpdater.reset();
        FDevices.reset();
        FSearch.reset();
        FLink.reset();
    }

    // The first record adds the device, the next one from its address
    // updates it in place; the count is reported each time.
    void recordsAddThenUpdate()
    {
        QSignalSpy count(FUpdater.get(), &DeviceListUpdater::onlineCountReported);
        QSignalSpy applied(FUpdater.get(), &DeviceListUpdater::recordApplied);
        datagram(announce(Dev1, Mac1), Dev1);
        datagram(record(QStringLiteral("Hall")), Dev1);
        datagram(record(QStringLiteral("Barn")), Dev2);
        datagram(record(QStringLiteral("Yard")), Dev1);
        QCOMPARE(FDevices->count(), 2);
        QCOMPARE(name(0), QStringLiteral("Yard"));
        QCOMPARE(FDevices->at(0).mac, std::optional<Bytes6>(Mac1));
        QVERIFY(FDevices->at(0).login.isLog);
        QVERIFY(!FDevices->at(1).mac);
        QCOMPARE(count.size(), 3);
        QCOMPARE(count.last().at(0).toInt(), 2);
        QCOMPARE(applied.last().at(0).toInt(), 0);
    }

    // A refused login: no longer logged in, the link holder hears of it,
    // then the device is marked. An announced device without an entry gets
    // one; an unknown address gets nothing.
    void refusedLogin()
    {
        datagram(record(QStringLiteral("Hall")), Dev1);
        QString seenWhenRefused;
        connect(FUpdater.get(), &DeviceListUpdater::loginRefused, this, [&](int index) {
            seenWhenRefused = QStringLiteral("%1 %2 %3").arg(index).arg(FDevices->at(index).login.isLog).arg(
                int(FDevices->at(index).link));
            FDevices->update(index, [](DeviceRecord &r) { r.link = DeviceRecord::Link::Disconnected; });
        });
        datagram(QByteArray::fromHex("ff010350"), Dev1);
        QCOMPARE(seenWhenRefused, QStringLiteral("0 0 0"));
        QCOMPARE(FDevices->at(0).link, DeviceRecord::Link::LoginFailed);

        datagram(announce(Dev2, Mac2), Dev2);
        datagram(QByteArray::fromHex("ff010350"), Dev2);
        QCOMPARE(FDevices->count(), 2);
        QCOMPARE(FDevices->at(1).mac, std::optional<Bytes6>(Mac2));
        QCOMPARE(FDevices->at(1).link, DeviceRecord::Link::LoginFailed);
        QVERIFY(!FDevices->at(1).login.isLog);
        datagram(QByteArray::fromHex("ff010350"), QStringLiteral("10.66.0.99"));
        QCOMPARE(FDevices->count(), 2);
    }

    // Module replies during a search become remote entries with what they
    // hold; only a whole reply is counted.
    void modulesAndSearchStart()
    {
        datagram(record(QStringLiteral("Hall")), Dev1);
        FSearch->startSearch();
        QCOMPARE(FDevices->count(), 0);
        QSignalSpy count(FUpdater.get(), &DeviceListUpdater::onlineCountReported);
        datagram("10.66.0.14,ACCF23000004,Lamp", QStringLiteral("10.66.0.14"), ModulePort);
        datagram("a,XYZ,Name", QStringLiteral("10.66.0.15"), ModulePort);
        QCOMPARE(FDevices->count(), 2);
        QVERIFY(FDevices->at(0).remote);
        QCOMPARE(FDevices->at(0).nameText(), QStringLiteral("Lamp"));
        QCOMPARE(FDevices->at(0).mac, std::optional<Bytes6>(Bytes6{0xAC, 0xCF, 0x23, 0, 0, 4}));
        QCOMPARE(FDevices->at(1).nameText(), QStringLiteral("Name"));
        QVERIFY(!FDevices->at(1).mac);
        QCOMPARE(count.size(), 1);
    }

    // A module that answers again updates its entry: a flood of replies from
    // a few addresses leaves room for the controllers.
    void moduleAnsweringAgainKeepsOneEntry()
    {
        FSearch->startSearch();
        for (int i = 0; i < 3 * DeviceList::capacity(); ++i) {
            const QString peer = QStringLiteral("10.66.0.%1").arg(150 + i % 50);
            datagram(QStringLiteral("x,ACCF230000%1,Flood%2").arg(i % 50, 2, 10, QLatin1Char('0')).arg(i).toLatin1(),
                     peer, ModulePort, QStringLiteral("eth%1").arg(i % 2));
        }
        QCOMPARE(FDevices->count(), 50);
        const int last = 3 * DeviceList::capacity() - 1;
        const DeviceRecord &entry = FDevices->at(last % 50);
        QCOMPARE(entry.addressText(), QStringLiteral("10.66.0.%1").arg(150 + last % 50));
        QCOMPARE(entry.nameText(), QStringLiteral("Flood%1").arg(last));
        QCOMPARE(entry.interfaceName, std::optional<QString>(QStringLiteral("eth%1").arg(last % 2)));
        // There is room for the controllers.
        datagram(record(QStringLiteral("Hall")), Dev1);
        QCOMPARE(FDevices->count(), 51);
        QCOMPARE(name(50), QStringLiteral("Hall"));
        // Also where a controller's entry has the address first.
        datagram("x,ACCF23000077,Once", Dev1, ModulePort);
        datagram("x,ACCF23000077,Twice", Dev1, ModulePort);
        QCOMPARE(FDevices->count(), 52);
        QCOMPARE(FDevices->at(51).nameText(), QStringLiteral("Twice"));
    }

    // Devices that answer from one address: one entry per MAC, each record
    // updates its own device's entry; the address finds the first of them.
    // Rows: the MACs (last byte) that announce Dev1, then the records from
    // Dev1 as "name:mac"; the entries expected as "name:mac" in list order.
    void sharedAddress_data()
    {
        QTest::addColumn<QList<int>>("announced");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("one device answering twice") << QList<int>{1} << QStringList{"Hall:1", "Hall2:1"}
                                                    << QStringList{"Hall2:1"};
        QTest::newRow("two devices, one address") << QList<int>{1, 2} << QStringList{"Hall:1", "Barn:2"}
                                                  << QStringList{"Hall:1", "Barn:2"};
        QTest::newRow("three devices, updates land on their own entry")
            << QList<int>{1, 2, 3} << QStringList{"Hall:1", "Barn:2", "Yard:3", "Barn2:2", "Hall2:1"}
            << QStringList{"Hall2:1", "Barn2:2", "Yard:3"};
        QTest::newRow("second device announced later than its record order")
            << QList<int>{2, 1} << QStringList{"Hall:1", "Barn:2"} << QStringList{"Hall:1", "Barn:2"};
    }

    void sharedAddress()
    {
        QFETCH(QList<int>, announced);
        QFETCH(QStringList, records);
        QFETCH(QStringList, entries);
        for (const int mac : announced)
            datagram(announce(Dev1, macOf(mac)), Dev1);
        QSignalSpy applied(FUpdater.get(), &DeviceListUpdater::recordApplied);
        for (const QString &r : records) {
            const QStringList f = r.split(QLatin1Char(':'));
            datagram(record(f.at(0), macOf(f.at(1).toInt())), Dev1);
        }
        QCOMPARE(applied.size(), records.size());
        QStringList listed;
        for (int i = 0; i < FDevices->count(); ++i)
            listed << QStringLiteral("%1:%2").arg(name(i)).arg(FDevices->at(i).macOrZero()[5]);
        QCOMPARE(listed, entries);
        QCOMPARE(FDevices->indexOfAddress(Dev1), 0);
        for (int i = 0; i < FDevices->count(); ++i)
            QCOMPARE(FDevices->indexOfDevice(Dev1, FDevices->at(i).macOrZero()), i);
    }

    // Each entry keeps the interface its last datagram came in on: a record
    // that creates or updates it, a module reply, a refused login of an
    // announced device. An interface the system did not name is unknown.
    void interfaceReachesTheRecord_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second"); // "-": no second datagram
        QTest::addColumn<QString>("stored"); // "-": unset
        QTest::newRow("record creates") << "record" << "eth1" << "-" << "eth1";
        QTest::newRow("record updates") << "record" << "eth0" << "enx00e04c" << "enx00e04c";
        QTest::newRow("record, unknown interface") << "record" << "" << "-" << "-";
        QTest::newRow("record updated from an unknown one") << "record" << "eth1" << "" << "-";
        QTest::newRow("module") << "module" << "eth1" << "-" << "eth1";
        QTest::newRow("module, unknown interface") << "module" << "" << "-" << "-";
        QTest::newRow("refused login of an announced device") << "refused" << "eth1" << "-" << "eth1";
    }

    void interfaceReachesTheRecord()
    {
        QFETCH(QString, kind);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, stored);
        FSearch->startSearch();
        const auto send = [&](const QString &interfaceName) {
            if (kind == QLatin1String("record")) {
                datagram(record(QStringLiteral("Hall")), Dev1, ParamPort, interfaceName);
            } else if (kind == QLatin1String("module")) {
                datagram("10.66.0.14,ACCF23000004,Lamp", Dev1, ModulePort, interfaceName);
            } else {
                datagram(announce(Dev1, Mac1), Dev1, ParamPort, interfaceName);
                datagram(QByteArray::fromHex("ff010350"), Dev1, ParamPort, interfaceName);
            }
        };
        send(first);
        if (second != QLatin1String("-"))
            send(second);
        QCOMPARE(FDevices->count(), 1);
        const std::optional<QString> expected =
            stored == QLatin1String("-") ? std::nullopt : std::optional<QString>(stored);
        QCOMPARE(FDevices->at(0).interfaceName, expected);
    }

    // With the endpoint limited to some interfaces, datagrams that came in
    // on another one (or on one the system did not name) make no entry.
    void datagramsFromOtherInterfacesDropped()
    {
        FUdp->setInterfaces({QStringLiteral("eth1")});
        FSearch->startSearch();
        datagram(record(QStringLiteral("Hall")), Dev1, ParamPort, QStringLiteral("eth0"));
        datagram(record(QStringLiteral("Hall")), Dev1, ParamPort, QString());
        datagram("10.66.0.14,ACCF23000004,Lamp", QStringLiteral("10.66.0.14"), ModulePort, QStringLiteral("eth0"));
        QCOMPARE(FDevices->count(), 0);
        datagram(record(QStringLiteral("Barn")), Dev2, ParamPort, QStringLiteral("eth1"));
        QCOMPARE(FDevices->count(), 1);
        QCOMPARE(FDevices->at(0).interfaceName, std::optional<QString>(QStringLiteral("eth1")));
        // Without a limit every interface counts again.
        FUdp->setInterfaces({});
        datagram(record(QStringLiteral("Hall")), Dev1, ParamPort, QStringLiteral("eth0"));
        QCOMPARE(FDevices->count(), 2);
    }

    // Records from more addresses than the list holds (a flood from spoofed
    // addresses) stop at its limit and say so; known devices still update.
    void floodStopsAtTheLimit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("refused");
        QTest::newRow("records") << "record" << 50;
        QTest::newRow("module replies") << "module" << 50;
        // The search keeps no more announcements than that either.
        QTest::newRow("refused logins of announced devices") << "refused" << 0;
    }

    void floodStopsAtTheLimit()
    {
        QFETCH(QString, kind);
        QFETCH(int, refused);
        const int limit = DeviceList::capacity();
        QCOMPARE(limit, MaxDevListCount);
        QSignalSpy full(FDevices.get(), &DeviceList::full);
        QSignalSpy count(FUpdater.get(), &DeviceListUpdater::onlineCountReported);
        FSearch->startSearch();
        const int sent = limit + 50;
        for (int i = 0; i < sent; ++i) {
            const QString peer = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg(i / 256 % 256).arg(i % 256);
            if (kind == QLatin1String("record")) {
                datagram(record(QStringLiteral("n%1").arg(i)), peer);
            } else if (kind == QLatin1String("module")) {
                datagram(QStringLiteral("x,ACCF23000004,m%1").arg(i).toLatin1(), peer, ModulePort);
            } else {
                datagram(announce(peer, Mac1), peer);
                datagram(QByteArray::fromHex("ff010350"), peer);
            }
        }
        QCOMPARE(FDevices->count(), limit);
        QCOMPARE(full.size(), refused);
        if (kind != QLatin1String("refused"))
            QCOMPARE(count.last().at(0).toInt(), limit);
        if (kind == QLatin1String("record")) {
            // A device already listed keeps taking its records.
            datagram(record(QStringLiteral("again")), QStringLiteral("10.0.0.0"));
            QCOMPARE(name(0), QStringLiteral("again"));
            QCOMPARE(full.size(), 50);
        }
    }
};

QTEST_GUILESS_MAIN(TestDeviceListUpdater)
#include "tst_devicelistupdater.moc"
