#pragma once
// What a device's address means next to the others and to this computer's
// networks. Two controllers that answer from one address with different
// MACs are in conflict: the user must tell them apart before either can be
// trusted. A controller whose configured address lies outside every subnet
// of the interface it answered on is found by broadcast but cannot be
// reached without a route.
//
// Only LAN devices with a known MAC take part in conflicts: a remote entry
// is known by its address alone. The subnet check judges the address the
// device's parameter record configures (static), or the one it answered
// from when it takes its address by DHCP or sent no record. When the
// interface is not known, or has no IPv4 address with a netmask, nothing
// is known about subnets and the device gets no mark.

#include "BroadcastTargets.h"

#include <QHash>
#include <QList>

#include <algorithm>

class DeviceList;
struct DeviceRecord;

struct AddressMarks
{
    // List indexes of the other devices on the same address with another
    // MAC, in list order.
    QList<int> conflictsWith;
    bool offSubnet = false;

    bool inConflict() const { return !conflictsWith.isEmpty(); }
    // Element by element: QList's own comparison hands empty lists' null
    // data to memcmp.
    friend bool operator==(const AddressMarks &a, const AddressMarks &b)
    {
        return a.offSubnet == b.offSubnet && std::equal(a.conflictsWith.cbegin(), a.conflictsWith.cend(),
                                                        b.conflictsWith.cbegin(), b.conflictsWith.cend());
    }
};

class AddressCheck
{
public:
    // One entry per device of the list, by index.
    static QList<AddressMarks> assess(const DeviceList &devices, const QList<NetInterface> &interfaces);
    // How many addresses are held by more than one device.
    static int conflictCount(const DeviceList &devices, const QList<AddressMarks> &marks);

    // The address the subnet check judges; empty when there is none.
    static QString configuredAddress(const DeviceRecord &record);
    // True only when the interface is known, has subnets, and none holds
    // the configured address.
    static bool isOffSubnet(const DeviceRecord &record, const QList<NetInterface> &interfaces);
};

// The marks of a whole list kept in step with it one change at a time: a
// record that changes is judged alone, and only the devices on its old and
// new address are compared again, so a search of many devices costs no
// more per record than a few. Gives the same marks as AddressCheck::assess.
class AddressMarkIndex
{
public:
    // Judges every entry afresh (a new list, other network cards).
    void reset(const DeviceList &devices, const QList<NetInterface> &interfaces);
    // The entry at index was added or changed; the indexes of other entries
    // whose marks changed with it.
    QList<int> entryChanged(const DeviceList &devices, int index);
    // The entry at index is gone from the list (later ones moved up).
    QList<int> entryRemoved(const DeviceList &devices, int index);
    void clear();

    const QList<AddressMarks> &marks() const { return m_marks; }
    // How many addresses are held by more than one device.
    int conflictCount() const { return m_conflictAddresses; }

private:
    // Compares the devices on address again; adds those whose marks changed.
    void regroup(const DeviceList &devices, const QString &address, int except, QList<int> &changed);

    QList<NetInterface> m_interfaces;
    QList<AddressMarks> m_marks;
    // Per entry, the address it takes part under (empty: none).
    QList<QString> m_keys;
    // Entries per address, in list order; only addresses with an entry.
    QHash<QString, QList<int>> m_groups;
    int m_conflictAddresses = 0;
};
