// Address conflicts and devices outside the subnets of the interface they
// answered on, judged over a device list and fake interfaces (no sockets).

#include "AddressCheck.h"
#include "DeviceList.h"
#include "protocol/Conversions.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// One device of a row: "address mac interface configured" where mac is the
// last byte (0: not known), interface "-" for not known, configured "dhcp",
// "-" (no record) or the static address of its record; a leading "r:" makes
// it a remote entry.
DeviceRecord device(const QString &row)
{
    // A copy, because the remote prefix is cut off before the row is split.
    QString text = row;
    DeviceRecord r;
    if (text.startsWith(QLatin1String("r:"))) {
        r.remote = true;
        text.remove(0, 2);
    }
    const QStringList f = text.split(QLatin1Char(' '));
    r.address = f.at(0);
    // For 0 the MAC stays unset, which is not the same as a MAC ending in 0.
    if (const int last = f.at(1).toInt(); last != 0)
        r.mac = Bytes6{0xD8, 0xB0, 0x4C, 0, 0, quint8(last)};
    if (f.at(2) != QLatin1String("-"))
        r.interfaceName = f.at(2);
    if (f.at(3) != QLatin1String("-")) {
        DeviceParamRecord p;
        if (f.at(3) == QLatin1String("dhcp")) {
            p.ulStaticIP = strToIpRev(QStringLiteral("172.16.9.9")); // kept, not in use
        } else {
            // The flag is what makes the stored address the one in use; the DHCP branch stores an
            // address but leaves the flag out.
            p.ucFlags = DeviceParamRecord::StaticIPFlag;
            p.ulStaticIP = strToIpRev(f.at(3));
        }
        r.parameters = p;
    }
    return r;
}

// Each subnet is an address with its prefix length, where -1 means that the netmask is not known.
// The broadcast address stays null.
NetInterface iface(const QString &name, const QList<QPair<QString, int>> &subnets)
{
    NetInterface i;
    i.name = name;
    i.up = i.running = i.canBroadcast = true;
    for (const auto &[ip, prefix] : subnets)
        i.addresses.append(InterfaceAddress{QHostAddress(ip), QHostAddress(), prefix});
    return i;
}

// The PC of most rows: eth0 on 10.66.0.0/24, eth1 on 172.20.0.0/16 and an
// IPv6 address, wlan0 with an address whose netmask is not known.
QList<NetInterface> pc()
{
    // The IPv6 address comes first on eth1, so the /16 rows get their marks only if the check goes
    // on to the IPv4 address behind it.
    return {iface("eth0", {{"10.66.0.1", 24}}), iface("eth1", {{"fe80::1", 64}, {"172.20.5.1", 16}}),
            iface("wlan0", {{"192.168.1.5", -1}})};
}

} // namespace

using IndexLists = QList<QList<int>>;
// The alias has no comma or nested brackets to trouble the macro, and the type must be known to
// the meta-type system to serve as a test column.
Q_DECLARE_METATYPE(IndexLists)
Q_DECLARE_METATYPE(QList<bool>)

class TestAddressCheck : public QObject
{
    Q_OBJECT

private slots:
    // The conflicts column holds, for each device, the list indexes of the others on its address.
    // The count is of addresses in conflict and not of devices or pairs: three devices on one
    // address count 1.
    void assess_data()
    {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<IndexLists>("conflicts");
        QTest::addColumn<QList<bool>>("offSubnet");
        QTest::addColumn<int>("conflictCount");

        QTest::newRow("same MAC, same address: one device, no conflict")
            << QStringList{"10.66.0.11 1 eth0 10.66.0.11", "10.66.0.11 1 eth0 10.66.0.11"} << IndexLists{{}, {}}
            << QList<bool>{false, false} << 0;
        QTest::newRow("two MACs on one address: conflict both ways")
            << QStringList{"10.66.0.11 1 eth0 10.66.0.11", "10.66.0.12 2 eth0 10.66.0.12",
                           "10.66.0.11 3 eth0 10.66.0.11"}
            << IndexLists{{2}, {}, {0}} << QList<bool>{false, false, false} << 1;
        QTest::newRow("three on one address: each names the other two")
            << QStringList{"10.66.0.11 1 eth0 10.66.0.11", "10.66.0.11 2 eth0 10.66.0.11",
                           "10.66.0.11 3 eth0 10.66.0.11"}
            << IndexLists{{1, 2}, {0, 2}, {0, 1}} << QList<bool>{false, false, false} << 1;
        // No device here has a record, so a conflict is judged on the address a device answered
        // from.
        QTest::newRow("two conflicts on two addresses")
            << QStringList{"10.66.0.11 1 eth0 -", "10.66.0.11 2 eth0 -", "10.66.0.12 3 eth0 -",
                           "10.66.0.12 4 eth0 -"}
            << IndexLists{{1}, {0}, {3}, {2}} << QList<bool>{false, false, false, false} << 2;
        QTest::newRow("MAC not known: cannot be told apart, no conflict")
            << QStringList{"10.66.0.11 1 eth0 -", "10.66.0.11 0 eth0 -"} << IndexLists{{}, {}}
            << QList<bool>{false, false} << 0;
        // The remote entry carries another MAC on the same address and would be a conflict if it
        // were a LAN device.
        QTest::newRow("remote entry on a LAN device's address: no conflict, no mark")
            << QStringList{"10.66.0.11 1 eth0 10.66.0.11", "r:10.66.0.11 2 eth0 -", "r:8.8.4.4 0 - -"}
            << IndexLists{{}, {}, {}} << QList<bool>{false, false, false} << 0;
        QTest::newRow("static address outside the /24 of its interface")
            << QStringList{"10.66.0.11 1 eth0 10.66.1.11", "10.66.0.12 2 eth0 10.66.0.254"} << IndexLists{{}, {}}
            << QList<bool>{true, false} << 0;
        QTest::newRow("/16: inside and outside")
            << QStringList{"172.20.99.7 1 eth1 172.20.99.7", "172.20.99.8 2 eth1 172.21.0.8"}
            << IndexLists{{}, {}} << QList<bool>{false, true} << 0;
        QTest::newRow("judged on the interface it answered on, not any interface")
            << QStringList{"10.66.0.11 1 eth1 10.66.0.11"} << IndexLists{{}} << QList<bool>{true} << 0;
        QTest::newRow("DHCP: the address it answered from counts, not the stored static one")
            << QStringList{"10.66.0.11 1 eth0 dhcp", "10.99.0.11 2 eth0 dhcp"} << IndexLists{{}, {}}
            << QList<bool>{false, true} << 0;
        QTest::newRow("no record yet: the address it answered from counts")
            << QStringList{"10.99.0.11 1 eth0 -"} << IndexLists{{}} << QList<bool>{true} << 0;
        // Two ways of not knowing: no interface name at all, and a name, tun7, that the PC's list
        // does not have.
        QTest::newRow("interface not known: no mark")
            << QStringList{"10.99.0.11 1 - 10.99.0.11", "10.99.0.12 2 tun7 10.99.0.12"} << IndexLists{{}, {}}
            << QList<bool>{false, false} << 0;
        QTest::newRow("interface without a netmask: no mark")
            << QStringList{"10.99.0.11 1 wlan0 10.99.0.11"} << IndexLists{{}} << QList<bool>{false} << 0;
        // The conflict holds although the two records name different addresses, because both
        // devices answered from 10.66.0.11.
        QTest::newRow("conflict and outside at once")
            << QStringList{"10.66.0.11 1 eth0 192.168.3.3", "10.66.0.11 2 eth0 10.66.0.11"}
            << IndexLists{{1}, {0}} << QList<bool>{true, false} << 1;
    }

    void assess()
    {
        QFETCH(QStringList, devices);
        QFETCH(IndexLists, conflicts);
        QFETCH(QList<bool>, offSubnet);
        QFETCH(int, conflictCount);
        DeviceList list;
        for (const QString &d : devices)
            QVERIFY(list.add(device(d)) >= 0);
        const QList<AddressMarks> marks = AddressCheck::assess(list, pc());
        // One mark per device in list order; the loop below indexes the expected columns by the
        // same position.
        QCOMPARE(marks.size(), devices.size());
        for (int i = 0; i < marks.size(); ++i) {
            QCOMPARE(marks.at(i).conflictsWith, conflicts.at(i));
            QCOMPARE(marks.at(i).inConflict(), !conflicts.at(i).isEmpty());
            QCOMPARE(marks.at(i).offSubnet, offSubnet.at(i));
        }
        QCOMPARE(AddressCheck::conflictCount(list, marks), conflictCount);
    }

    // Without interfaces (a seam that knows none) no device is marked
    // outside, whatever its address.
    void noInterfacesNoMark()
    {
        DeviceList list;
        list.add(device(QStringLiteral("192.168.200.1 1 eth0 192.168.200.1")));
        QCOMPARE(AddressCheck::assess(list, {}).at(0).offSubnet, false);
        // The same list with interfaces does get the mark, so the result above comes from the
        // missing interfaces and not from the address.
        QCOMPARE(AddressCheck::assess(list, pc()).at(0).offSubnet, true);
    }

    // The index kept one change at a time gives the marks a full check
    // gives, after every add, update and removal, and names every other
    // entry whose marks changed. Rows: how many addresses the changes draw
    // from (few: many conflicts) and the seed of the sequence.
    void indexFollowsTheList_data()
    {
        QTest::addColumn<int>("addresses");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("3 addresses") << 3 << 1u;
        QTest::newRow("3 addresses, other sequence") << 3 << 7u;
        QTest::newRow("12 addresses") << 12 << 2u;
    }

    void indexFollowsTheList()
    {
        QFETCH(int, addresses);
        QFETCH(quint32, seed);
        // A fixed seed makes the sequence repeatable, so a failing step can be reached again.
        QRandomGenerator random(seed);
        const auto randomDevice = [&] {
            const int a = random.bounded(addresses);
            // Addresses 10.66.0.x and, for every third, 10.99.0.x: outside eth0.
            const QString address = QStringLiteral("10.%1.0.%2").arg(a % 3 == 2 ? 99 : 66).arg(11 + a);
            // No record, DHCP, the address it answers from, or a static one outside eth0, each
            // equally likely.
            const QStringList configured{QStringLiteral("-"), QStringLiteral("dhcp"), address,
                                         QStringLiteral("192.168.1.1")};
            return device(QStringLiteral("%1%2 %3 %4 %5")
                              .arg(random.bounded(8) == 0 ? QStringLiteral("r:") : QString(), address)
                              .arg(random.bounded(4)) // 0: no MAC
                              .arg(random.bounded(5) == 0 ? QStringLiteral("-") : QStringLiteral("eth0"),
                                   configured.at(random.bounded(configured.size()))));
        };
        DeviceList list;
        AddressMarkIndex index;
        // The index starts from an empty list, so whatever it knows later has come in through
        // entryChanged() and entryRemoved().
        index.reset(list, pc());
        bool sawConflict = false;
        bool sawOffSubnet = false;
        for (int step = 0; step < 400; ++step) {
            const QList<AddressMarks> before = index.marks();
            const int choice = random.bounded(10);
            QList<int> changed;
            // Stays -1 after a removal, when no remaining entry is exempt from the check of named
            // entries.
            int touched = -1;
            QList<AddressMarks> expectedBefore = before;
            // Below two entries the step is an add, so the list never runs empty and bounded()
            // gets no zero. Otherwise 0 to 3 adds, 4 to 8 updates and 9 removes.
            if (list.count() < 2 || choice < 4) {
                touched = list.add(randomDevice());
                changed = index.entryChanged(list, touched);
                // Keeps the old marks in step with the longer list, so that both can be compared
                // by index.
                expectedBefore.append(AddressMarks());
            } else if (choice < 9) {
                touched = random.bounded(list.count());
                const DeviceRecord next = randomDevice();
                list.update(touched, [&](DeviceRecord &r) { r = next; });
                changed = index.entryChanged(list, touched);
            } else {
                const int gone = random.bounded(list.count());
                // The list changes first and the index is told afterwards, with the position the
                // entry had before.
                list.remove(gone);
                changed = index.entryRemoved(list, gone);
                // Moves later entries up as the list does. The marks hold list indexes, so they
                // can change for a device that nobody touched: with 0 and 5 in conflict, removing
                // 3 turns the list of entry 0 from {5} into {4}, and entry 0 has to be named.
                expectedBefore.removeAt(gone);
            }
            // The full check is the reference; the index has to match it after each single step.
            const QList<AddressMarks> expected = AddressCheck::assess(list, pc());
            QCOMPARE(index.marks(), expected);
            QCOMPARE(index.conflictCount(), AddressCheck::conflictCount(list, expected));
            // Asks for two addresses in conflict at the same time, not merely one.
            sawConflict = sawConflict || index.conflictCount() > 1;
            for (const AddressMarks &m : expected)
                sawOffSubnet = sawOffSubnet || m.offSubnet;
            for (int i = 0; i < expected.size(); ++i) {
                // One direction only: an entry whose marks changed must be named, while naming one
                // that did not change is allowed. The touched entry is left out because the caller
                // knows about it.
                if (i != touched && expectedBefore.at(i) != expected.at(i))
                    QVERIFY2(changed.contains(i), qPrintable(QStringLiteral("step %1: entry %2 not named").arg(step).arg(i)));
            }
        }
        // The sequence did reach the cases that matter.
        QVERIFY(sawConflict);
        QVERIFY(sawOffSubnet);
    }
};

QTEST_GUILESS_MAIN(TestAddressCheck)
#include "tst_addresscheck.moc"
