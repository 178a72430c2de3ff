// Which interfaces a broadcast leaves through, on plain interface tables:
// only those up, running, able to broadcast, not the loopback, with an IPv4
// address that has a broadcast address, one send each, within the limit
// list; and the directed broadcast only where the limited one failed.

#include "BroadcastTargets.h"

#include <QtTest>

namespace {

// One bit per property, so that a row can write an interface's state as one expression: Up |
// Broadcast is 5, an interface without a link. The values belong to this test and differ from the
// system's IFF_ constants.
enum Flag { Up = 1, Running = 2, Broadcast = 4, Loopback = 8 };
// Comes to 7. Loopback is left out because that bit bars an interface instead of qualifying it.
constexpr int Usable = Up | Running | Broadcast;

NetInterface iface(const QString &name, int index, int flags, const QList<InterfaceAddress> &addresses)
{
    NetInterface i;
    i.name = name;
    i.index = index;
    i.up = flags & Up;
    i.running = flags & Running;
    i.canBroadcast = flags & Broadcast;
    i.loopback = flags & Loopback;
    i.addresses = addresses;
    return i;
}

// A null broadcast pointer becomes a null QHostAddress, which marks an address that has no
// broadcast address.
InterfaceAddress v4(const char *ip, const char *broadcast)
{
    return InterfaceAddress{QHostAddress(QString::fromLatin1(ip)),
                            broadcast ? QHostAddress(QString::fromLatin1(broadcast)) : QHostAddress()};
}

// Site and Office differ in both address and broadcast address, so a target shows which of them it
// was made from.
const InterfaceAddress Site = v4("10.66.0.1", "10.66.0.255");
const InterfaceAddress Office = v4("10.67.0.1", "10.67.0.255");
const InterfaceAddress LinkLocal6{QHostAddress(QStringLiteral("fe80::1")), QHostAddress()};

// "name index source directed" per target.
QStringList described(const QList<BroadcastTarget> &targets)
{
    QStringList out;
    for (const BroadcastTarget &t : targets)
        out << QStringLiteral("%1 %2 %3 %4").arg(t.name).arg(t.index).arg(t.source.toString(), t.directed.toString());
    return out;
}

} // namespace

// QTest keeps column values by metatype, so the table type needs this before addColumn and QFETCH
// can use it. It has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<NetInterface>)

class TestBroadcastTargets : public QObject
{
    Q_OBJECT

private slots:
    void choice_data()
    {
        QTest::addColumn<QList<NetInterface>>("interfaces");
        QTest::addColumn<QStringList>("limit");
        QTest::addColumn<QStringList>("targets");

        // The expected targets, in the form described() writes, for Site on index 2 and Office on
        // index 3.
        const QString eth0 = QStringLiteral("eth0 2 10.66.0.1 10.66.0.255");
        const QString eth1 = QStringLiteral("eth1 3 10.67.0.1 10.67.0.255");
        const NetInterface lo = iface(QStringLiteral("lo"), 1, Up | Running | Loopback, {v4("127.0.0.1", nullptr)});

        QTest::newRow("two networks, in order")
            << QList<NetInterface>{lo, iface("eth0", 2, Usable, {Site}), iface("eth1", 3, Usable, {Office})}
            << QStringList() << QStringList{eth0, eth1};
        // The flags are 6: the Up bit alone is missing, and the address would do.
        QTest::newRow("down") << QList<NetInterface>{iface("eth0", 2, Running | Broadcast, {Site}),
                                                     iface("eth1", 3, Usable, {Office})}
                              << QStringList() << QStringList{eth1};
        QTest::newRow("up but not running (no cable)")
            << QList<NetInterface>{iface("eth0", 2, Up | Broadcast, {Site}), iface("eth1", 3, Usable, {Office})}
            << QStringList() << QStringList{eth1};
        QTest::newRow("loopback only") << QList<NetInterface>{lo} << QStringList() << QStringList();
        // Flags and broadcast address are all in order here, so the loopback bit is the one thing
        // that can keep this interface out.
        QTest::newRow("loopback that claims broadcast")
            << QList<NetInterface>{iface("lo", 1, Usable | Loopback, {v4("127.0.0.1", "127.255.255.255")})}
            << QStringList() << QStringList();
        // tun0 has an address with a broadcast address, so the missing Broadcast bit must rule it
        // out on its own.
        QTest::newRow("cannot broadcast (point-to-point)")
            << QList<NetInterface>{iface("tun0", 4, Up | Running, {v4("10.8.0.2", "10.8.0.255")}),
                                   iface("eth0", 2, Usable, {Site})}
            << QStringList() << QStringList{eth0};
        QTest::newRow("no IPv4 address") << QList<NetInterface>{iface("eth0", 2, Usable, {LinkLocal6})}
                                         << QStringList() << QStringList();
        QTest::newRow("no address at all") << QList<NetInterface>{iface("eth0", 2, Usable, {})} << QStringList()
                                           << QStringList();
        // All flags are set, yet there is no target: without a broadcast address there would be
        // nothing to send the directed broadcast to.
        QTest::newRow("IPv4 without broadcast address")
            << QList<NetInterface>{iface("eth0", 2, Usable, {v4("10.66.0.1", nullptr)})} << QStringList()
            << QStringList();
        // An IPv6 address at the front is passed over and must not end the search through the
        // list.
        QTest::newRow("IPv6 first, then IPv4") << QList<NetInterface>{iface("eth0", 2, Usable, {LinkLocal6, Site})}
                                               << QStringList() << QStringList{eth0};
        QTest::newRow("two IPv4 addresses: one send, from the first usable")
            << QList<NetInterface>{iface("eth0", 2, Usable, {v4("192.168.9.9", nullptr), Site, Office})}
            << QStringList() << QStringList{eth0};
        QTest::newRow("limit picks one") << QList<NetInterface>{iface("eth0", 2, Usable, {Site}),
                                                                iface("eth1", 3, Usable, {Office})}
                                         << QStringList{QStringLiteral("eth1")} << QStringList{eth1};
        // A limit narrows the choice and overrides nothing: eth1 is named but down, eth0 is usable
        // but not named, so the result is empty.
        QTest::newRow("limit names one that is down")
            << QList<NetInterface>{iface("eth0", 2, Usable, {Site}), iface("eth1", 3, Running | Broadcast, {Office})}
            << QStringList{QStringLiteral("eth1")} << QStringList();
        // A limit that matches nothing gives no targets. It does not fall back to all interfaces.
        QTest::newRow("limit names an unknown one")
            << QList<NetInterface>{iface("eth0", 2, Usable, {Site})} << QStringList{QStringLiteral("wlan0")}
            << QStringList();
        // "eth1" is a prefix of "eth10", and "ETH0" differs from "eth0" in case alone; neither may
        // match.
        QTest::newRow("limit is by exact name")
            << QList<NetInterface>{iface("eth0", 2, Usable, {Site}), iface("eth10", 3, Usable, {Office})}
            << QStringList{QStringLiteral("eth1"), QStringLiteral("ETH0")} << QStringList();
        QTest::newRow("nothing at all") << QList<NetInterface>() << QStringList() << QStringList();
    }

    void choice()
    {
        QFETCH(QList<NetInterface>, interfaces);
        QFETCH(QStringList, limit);
        QFETCH(QStringList, targets);
        QCOMPARE(described(chooseBroadcastTargets(interfaces, limit)), targets);
    }

    // Per target the limited broadcast first; the directed one only where the
    // limited one did not leave; never both. The names of the targets that
    // took neither come back.
    void oneSendPerInterface_data()
    {
        QTest::addColumn<QStringList>("refused"); // "interface to" pairs the fake socket refuses
        QTest::addColumn<QStringList>("tried");
        QTest::addColumn<QStringList>("failed");
        // l stands for the limited broadcast and d for the directed one, with the interface's
        // number. The texts must equal what the fake sender builds from target name and address.
        const QString l0 = QStringLiteral("eth0 255.255.255.255");
        const QString d0 = QStringLiteral("eth0 10.66.0.255");
        const QString l1 = QStringLiteral("eth1 255.255.255.255");
        const QString d1 = QStringLiteral("eth1 10.67.0.255");
        QTest::newRow("limited leaves everywhere") << QStringList() << QStringList{l0, l1} << QStringList();
        QTest::newRow("fallback on one") << QStringList{l1} << QStringList{l0, l1, d1} << QStringList();
        QTest::newRow("fallback on both") << QStringList{l0, l1} << QStringList{l0, d0, l1, d1} << QStringList();
        // Both sends on eth0 are refused, and eth1 must still get its turn; d1 is not tried
        // because l1 left.
        QTest::newRow("one takes neither") << QStringList{l0, d0} << QStringList{l0, d0, l1}
                                           << QStringList{QStringLiteral("eth0")};
        QTest::newRow("none takes any") << QStringList{l0, d0, l1, d1} << QStringList{l0, d0, l1, d1}
                                        << QStringList{QStringLiteral("eth0"), QStringLiteral("eth1")};
    }

    void oneSendPerInterface()
    {
        QFETCH(QStringList, refused);
        QFETCH(QStringList, tried);
        QFETCH(QStringList, failed);
        // The targets come from the real choice, so this also checks that the directed address it
        // stores is the one used for the fallback.
        const QList<BroadcastTarget> targets = chooseBroadcastTargets(
            {iface("eth0", 2, Usable, {Site}), iface("eth1", 3, Usable, {Office})}, {});
        QCOMPARE(targets.size(), 2);
        QStringList seen;
        // Stands in for the socket: true means the datagram left, false makes broadcastThrough go
        // on to the directed address or, after that, report the name.
        const QStringList result = broadcastThrough(targets, [&](const BroadcastTarget &t, const QHostAddress &to) {
            const QString what = t.name + QLatin1Char(' ') + to.toString();
            // Noted before the answer is given, so that refused sends show up in the order of
            // tries too.
            seen << what;
            return !refused.contains(what);
        });
        QCOMPARE(seen, tried);
        QCOMPARE(result, failed);
    }

    void limitList_data()
    {
        QTest::addColumn<QStringList>("limit");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("selected");
        QTest::newRow("no limit") << QStringList() << "eth1" << true;
        // With an empty limit list, even an interface without a known name passes; the last row
        // shows that the same name is turned down once a limit is set.
        QTest::newRow("no limit, unknown interface") << QStringList() << "" << true;
        QTest::newRow("named") << QStringList{QStringLiteral("eth0"), QStringLiteral("eth1")} << "eth1" << true;
        QTest::newRow("not named") << QStringList{QStringLiteral("eth0")} << "eth1" << false;
        QTest::newRow("unknown interface under a limit") << QStringList{QStringLiteral("eth0")} << "" << false;
    }

    void limitList()
    {
        QFETCH(QStringList, limit);
        QFETCH(QString, name);
        QFETCH(bool, selected);
        QCOMPARE(interfaceSelected(limit, name), selected);
    }

    // The machine's own table reads without sending anything: the loopback is
    // there and is never chosen.
    void systemTableKeepsLoopbackOut()
    {
        // Reads the live table, so the result depends on the machine; one without a loopback
        // interface fails at the check below.
        const QList<NetInterface> all = systemInterfaces();
        const auto lo = std::find_if(all.begin(), all.end(), [](const NetInterface &i) { return i.loopback; });
        // QVERIFY leaves the function on failure, which keeps lo from being dereferenced at the
        // end of the list.
        QVERIFY(lo != all.end());
        // System interface indexes start at 1; 0 means no interface.
        QVERIFY(lo->index > 0);
        // With nothing but a loopback the choice is empty, and the loop passes without a single
        // check.
        for (const BroadcastTarget &t : chooseBroadcastTargets(all, {}))
            QVERIFY2(t.name != lo->name, qPrintable(t.name));
    }
};

QTEST_GUILESS_MAIN(TestBroadcastTargets)
#include "tst_broadcasttargets.moc"
