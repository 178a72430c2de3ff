/*
 * Turns the system's network interfaces into plain records, picks those a broadcast can leave
 * through and runs a caller's send function over them. For each broadcast, QtUdpEndpoint chains
 * systemInterfaces, chooseBroadcastTargets and broadcastThrough. No state is kept between calls,
 * so a network change shows in the next snapshot.
 */
#include "BroadcastTargets.h"

#include <QNetworkInterface>

bool interfaceSelected(const QStringList &only, const QString &name)
{
    // Names must match exactly, including case: "eth0" does not admit "eth0.1".
    return only.isEmpty() || only.contains(name);
}

QList<BroadcastTarget> chooseBroadcastTargets(const QList<NetInterface> &interfaces, const QStringList &only)
{
    QList<BroadcastTarget> targets;
    for (const NetInterface &i : interfaces) {
        if (!i.up || !i.running || !i.canBroadcast || i.loopback || !interfaceSelected(only, i.name))
            continue;
        for (const InterfaceAddress &a : i.addresses) {
            // A null address has an unknown protocol, so this also skips IPv4 entries without a
            // broadcast address.
            if (a.ip.protocol() != QAbstractSocket::IPv4Protocol || a.broadcast.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            targets.append(BroadcastTarget{i.name, i.index, a.ip, a.broadcast});
            // One send per interface: each send makes every device answer.
            break;
        }
    }
    return targets;
}

QStringList broadcastThrough(const QList<BroadcastTarget> &targets, const BroadcastSend &send)
{
    QStringList failed;
    const QHostAddress limited(QHostAddress::Broadcast);
    for (const BroadcastTarget &target : targets) {
        // The && stops at the first success, so the directed send runs only after a failed limited
        // one.
        if (!send(target, limited) && !send(target, target.directed))
            failed << target.name;
    }
    // Also empty when there were no targets, so callers must check for that separately.
    return failed;
}

QList<NetInterface> systemInterfaces()
{
    QList<NetInterface> result;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &qi : all) {
        const QNetworkInterface::InterfaceFlags flags = qi.flags();
        NetInterface i;
        i.name = qi.name();
        i.index = qi.index();
        i.up = flags.testFlag(QNetworkInterface::IsUp);
        i.running = flags.testFlag(QNetworkInterface::IsRunning);
        i.canBroadcast = flags.testFlag(QNetworkInterface::CanBroadcast);
        i.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry &entry : qi.addressEntries())
            i.addresses.append(InterfaceAddress{entry.ip(), entry.broadcast(), entry.prefixLength()});
        result.append(std::move(i));
    }
    return result;
}
