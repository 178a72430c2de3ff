/*
 * Finds devices that share an address under different MACs, and devices whose address lies outside
 * the subnets of the interface they answered on. assess judges a whole list at once;
 * AddressMarkIndex holds such a result and updates it per entry, using a key for each entry and a
 * group of entries for each address. Marks, keys and groups all hold list positions, so the index
 * must hear of a change after the list has made it and before the next one. reset supplies the
 * interfaces that later updates judge against.
 */
#include "AddressCheck.h"

#include "DeviceList.h"
#include "protocol/Conversions.h"

#include <QHash>
#include <QHostAddress>
#include <QSet>

#include <algorithm>

namespace {

// Callers dereference address and mac without a further check, so both tests must stay in here.
bool takesPart(const DeviceRecord &r)
{
    return !r.remote && r.address && !r.address->isEmpty() && r.mac && macIsSet(*r.mac);
}

} // namespace

QList<AddressMarks> AddressCheck::assess(const DeviceList &devices, const QList<NetInterface> &interfaces)
{
    QList<AddressMarks> marks(devices.count());
    // Most addresses have one device: group first, compare only within a group.
    QHash<QString, QList<int>> byAddress;
    for (int i = 0; i < devices.count(); ++i) {
        const DeviceRecord &r = devices.at(i);
        if (takesPart(r))
            byAddress[*r.address].append(i);
        marks[i].offSubnet = isOffSubnet(r, interfaces);
    }
    // For MACs A, A and B on one address, each A gets only B's index and B gets both A's; the same
    // MAC listed twice is no conflict. Groups were filled by rising index, so conflictsWith rises
    // too, and comparing marks element by element depends on that order.
    for (const QList<int> &group : std::as_const(byAddress)) {
        if (group.size() < 2)
            continue;
        for (const int i : group) {
            const Bytes6 mine = *devices.at(i).mac;
            for (const int other : group) {
                if (*devices.at(other).mac != mine)
                    marks[i].conflictsWith.append(other);
            }
        }
    }
    return marks;
}

// The set makes an address count once however many devices hold it: two in conflict on one address
// and three on another give 2, not 5.
int AddressCheck::conflictCount(const DeviceList &devices, const QList<AddressMarks> &marks)
{
    QSet<QString> addresses;
    for (int i = 0; i < marks.size() && i < devices.count(); ++i) {
        if (marks.at(i).inConflict())
            addresses.insert(devices.at(i).addressText());
    }
    return int(addresses.size());
}

// Chooses between static and answered address just as isOffSubnet does in numbers; change both
// together.
QString AddressCheck::configuredAddress(const DeviceRecord &record)
{
    if (record.parameters && (record.parameters->ucFlags & DeviceParamRecord::StaticIPFlag))
        return ipToStrRev(record.parameters->ulStaticIP);
    return record.addressText();
}

bool AddressCheck::isOffSubnet(const DeviceRecord &record, const QList<NetInterface> &interfaces)
{
    if (record.remote || !record.interfaceName)
        return false;
    // Judged on every record of a search: the number, not its text.
    quint32 address = 0;
    if (record.parameters && (record.parameters->ucFlags & DeviceParamRecord::StaticIPFlag)) {
        const Bytes4 &b = record.parameters->ulStaticIP; // record order: the last byte is the first number
        // Bytes 10, 1, 168, 192 in the record become 0xC0A8010A, which is 192.168.1.10.
        address = quint32(b[3]) << 24 | quint32(b[2]) << 16 | quint32(b[1]) << 8 | quint32(b[0]);
    } else {
        const QHostAddress answered(record.addressText());
        // Empty text and IPv6 addresses end here without a mark.
        if (answered.protocol() != QAbstractSocket::IPv4Protocol)
            return false;
        address = answered.toIPv4Address();
    }
    for (const NetInterface &i : interfaces) {
        if (i.name != *record.interfaceName)
            continue;
        // Tells "outside all its subnets" from "no usable IPv4 subnet known"; only the first gives
        // a mark.
        bool anySubnet = false;
        for (const InterfaceAddress &a : i.addresses) {
            if (a.ip.protocol() != QAbstractSocket::IPv4Protocol || a.prefixLength < 0 || a.prefixLength > 32)
                continue;
            anySubnet = true;
            // Shifting a 32-bit value by 32 is undefined in C++, so prefix 0 has its own case, a
            // mask that matches every address. Prefix 24 shifts by 8 and gives 0xFFFFFF00.
            const quint32 mask = a.prefixLength == 0 ? 0 : ~quint32(0) << (32 - a.prefixLength);
            if (((address ^ a.ip.toIPv4Address()) & mask) == 0)
                return false;
        }
        return anySubnet;
    }
    return false;
}

namespace {

// An empty key can stand for "takes no part" because takesPart refuses empty addresses.
QString groupKey(const DeviceRecord &r)
{
    return takesPart(r) ? *r.address : QString();
}

} // namespace

void AddressMarkIndex::reset(const DeviceList &devices, const QList<NetInterface> &interfaces)
{
    m_interfaces = interfaces;
    m_marks = AddressCheck::assess(devices, interfaces);
    m_conflictAddresses = AddressCheck::conflictCount(devices, m_marks);
    m_keys.clear();
    m_groups.clear();
    for (int i = 0; i < devices.count(); ++i) {
        m_keys << groupKey(devices.at(i));
        if (!m_keys.last().isEmpty())
            m_groups[m_keys.last()].append(i);
    }
}

// m_interfaces stays, so entries added afterwards are still judged against the same networks.
void AddressMarkIndex::clear()
{
    m_marks.clear();
    m_keys.clear();
    m_groups.clear();
    m_conflictAddresses = 0;
}

// Expects m_groups to be up to date already. The entry in except gets its new marks but is not
// reported, since the caller knows that it changed.
void AddressMarkIndex::regroup(const DeviceList &devices, const QString &address, int except, QList<int> &changed)
{
    if (address.isEmpty())
        return;
    const auto it = m_groups.constFind(address);
    const QList<int> group = it == m_groups.cend() ? QList<int>() : *it;
    for (const int i : group) {
        QList<int> others;
        const Bytes6 mine = devices.at(i).macOrZero();
        for (const int other : group) {
            if (devices.at(other).macOrZero() != mine)
                others.append(other);
        }
        if (!std::equal(others.cbegin(), others.cend(), m_marks.at(i).conflictsWith.cbegin(),
                        m_marks.at(i).conflictsWith.cend())) {
            m_marks[i].conflictsWith = others;
            if (i != except && !changed.contains(i))
                changed.append(i);
        }
    }
}

QList<int> AddressMarkIndex::entryChanged(const DeviceList &devices, int index)
{
    QList<int> changed;
    if (!devices.isValidIndex(index))
        return changed;
    // An added entry is the last: the index grows with the list.
    while (m_marks.size() < devices.count()) {
        // A new entry starts with an empty key, so below it is handled like a device that moves
        // from no address to its first.
        m_marks.append(AddressMarks());
        m_keys.append(QString());
    }
    const QString before = m_keys.at(index);
    const QString now = groupKey(devices.at(index));
    const bool conflictBefore = m_marks.at(index).inConflict();
    // If entry 4 moves from a group of 2 and 4 to one of 1 and 7, the groups become 2 and 1, 4, 7.
    // With a MAC unlike theirs, 2 loses a conflict while 1 and 7 gain one, and all three are
    // reported.
    if (before != now) {
        if (!before.isEmpty()) {
            QList<int> &group = m_groups[before];
            group.removeOne(index);
            if (group.isEmpty())
                m_groups.remove(before);
        }
        if (!now.isEmpty()) {
            QList<int> &group = m_groups[now];
            // Inserting at the sorted place keeps the group in list order, as reset builds it.
            group.insert(std::lower_bound(group.begin(), group.end(), index), index);
        }
        m_keys[index] = now;
        // No longer compared with anyone, unless its new group says so.
        m_marks[index].conflictsWith.clear();
    }
    m_marks[index].offSubnet = AddressCheck::isOffSubnet(devices.at(index), m_interfaces);
    // Runs even when the address stayed the same, because a changed MAC alone can make or end a
    // conflict.
    regroup(devices, before, index, changed);
    if (now != before)
        regroup(devices, now, index, changed);
    // The count walks the whole list, so it is skipped when this entry had and has no conflict and
    // no other entry's marks changed.
    if (conflictBefore || m_marks.at(index).inConflict() || !changed.isEmpty())
        m_conflictAddresses = AddressCheck::conflictCount(devices, m_marks);
    return changed;
}

QList<int> AddressMarkIndex::entryRemoved(const DeviceList &devices, int index)
{
    // Every later entry moved up: the groups are made again, and the marks
    // that changed are those that differ from their old ones moved up.
    QList<AddressMarks> before = m_marks;
    if (index >= 0 && index < before.size())
        before.removeAt(index);
    reset(devices, m_interfaces);
    QList<int> changed;
    for (int i = 0; i < m_marks.size(); ++i) {
        // conflictsWith holds indexes, so a device whose partner moved from 5 to 4 is reported
        // although the conflict itself is the same.
        if (i >= before.size() || before.at(i) != m_marks.at(i))
            changed.append(i);
    }
    return changed;
}
