#pragma once
// Which network interfaces a broadcast leaves through. A send to
// 255.255.255.255 on one socket reaches only the network of the default
// route; to reach every network the endpoint sends once per interface. The
// choice works on plain data so that it can be checked without real
// interfaces.

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct InterfaceAddress
{
    QHostAddress ip;
    // Null when the address has none (IPv6, point-to-point links).
    QHostAddress broadcast;
    // The netmask as a prefix (24 for 255.255.255.0); -1 when not known.
    int prefixLength = -1;
};

struct NetInterface
{
    QString name;
    int index = 0;
    bool up = false;
    bool running = false;
    bool canBroadcast = false;
    bool loopback = false;
    QList<InterfaceAddress> addresses;
};

// One interface a broadcast goes out of: its own IPv4 address as the
// sender, and its directed broadcast (e.g. 10.67.0.255) for when the
// limited one cannot leave it.
struct BroadcastTarget
{
    QString name;
    int index = 0;
    QHostAddress source;
    QHostAddress directed;

    friend bool operator==(const BroadcastTarget &, const BroadcastTarget &) = default;
};

// An interface passes a limit list when the list is empty (all of them) or
// names it.
bool interfaceSelected(const QStringList &only, const QString &name);

// One target per interface that is up, running, can broadcast, is not the
// loopback and has an IPv4 address with a broadcast address (the first such
// address), in the order given, limited to the names in only.
QList<BroadcastTarget> chooseBroadcastTargets(const QList<NetInterface> &interfaces, const QStringList &only);

// Puts one datagram out of each target: to 255.255.255.255, or to the
// target's directed broadcast when the limited one could not leave (send
// returned false). Never both: every send makes each device answer. Gives
// the names of the targets that took neither.
using BroadcastSend = std::function<bool(const BroadcastTarget &target, const QHostAddress &to)>;
QStringList broadcastThrough(const QList<BroadcastTarget> &targets, const BroadcastSend &send);

// This computer's interfaces as they are now.
QList<NetInterface> systemInterfaces();
