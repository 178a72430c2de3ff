/*
 * Stores the devices in list order and finds them by id or by address. Address lookups go through
 * a hash of first entries, which add() and update() keep in step where that is cheap; otherwise it
 * is marked stale and the next lookup rebuilds it. Ids rise along the list, which lets indexOfId()
 * use a binary search. Signals that report a change go out after it, so a listener sees the new
 * state.
 */
#include "DeviceList.h"

#include "settings/DeviceListEntry.h"

#include <algorithm>

int DeviceList::indexOfAddress(const QString &address) const
{
    if (m_addressIndexStale)
        rebuildAddressIndex();
    return m_firstByAddress.value(address, -1);
}

int DeviceList::indexOfDevice(const QString &address, const Bytes6 &mac) const
{
    const int first = indexOfAddress(address);
    if (first < 0 || !macIsSet(mac))
        return first;
    // An unset or all-zero MAC in an entry fits whatever MAC is asked for. With MAC X at entry 0
    // and Y at entry 3 on one address, asking for Y gives 3 and asking for Z gives -1, so
    // DeviceListUpdater adds a new entry.
    const auto fits = [&](const DeviceRecord &r) { return !r.mac || !macIsSet(*r.mac) || *r.mac == mac; };
    if (fits(m_records.at(first)))
        return first;
    // Only an address shared by several devices gets here.
    for (int i = first + 1; i < m_records.size(); ++i) {
        const DeviceRecord &r = m_records.at(i);
        if (r.address == address && fits(r))
            return i;
    }
    return -1;
}

int DeviceList::indexOfRemote(const QString &address) const
{
    // No entry before the first one at this address can match, so the scan starts there.
    const int first = indexOfAddress(address);
    if (first < 0)
        return -1;
    for (int i = first; i < m_records.size(); ++i) {
        const DeviceRecord &r = m_records.at(i);
        if (r.remote && r.address == address)
            return i;
    }
    return -1;
}

void DeviceList::rebuildAddressIndex() const
{
    m_firstByAddress.clear();
    for (int i = 0; i < m_records.size(); ++i) {
        const auto &a = m_records.at(i).address;
        if (a && !m_firstByAddress.contains(*a))
            m_firstByAddress.insert(*a, i);
    }
    m_addressIndexStale = false;
}

int DeviceList::indexOfId(quint64 id) const
{
    // Ids count up in list order: entries are only appended, and an update
    // keeps the id.
    const auto it = std::lower_bound(m_records.cbegin(), m_records.cend(), id,
                                     [](const DeviceRecord &r, quint64 wanted) { return r.id < wanted; });
    // Ids start at 1, so 0 means a record not yet added and finds nothing.
    return id != 0 && it != m_records.cend() && it->id == id ? int(it - m_records.cbegin()) : -1;
}

int DeviceList::capacity()
{
    return MaxDevListCount;
}

int DeviceList::add(DeviceRecord record)
{
    if (isFull()) {
        emit full();
        return -1;
    }
    record.id = m_nextId++;
    m_records.append(std::move(record));
    const int index = int(m_records.size()) - 1;
    // An address listed before keeps its first entry.
    if (const auto &a = m_records.at(index).address; a && !m_addressIndexStale)
        m_firstByAddress.insert(*a, m_firstByAddress.value(*a, index));
    emit added(index);
    return index;
}

void DeviceList::update(int index, const std::function<void(DeviceRecord &)> &change)
{
    if (!isValidIndex(index))
        return;
    DeviceRecord &r = m_records[index];
    // The callback may overwrite the whole record; the id is put back afterwards, or the list
    // would lose the order indexOfId() relies on.
    const quint64 id = r.id;
    const std::optional<QString> before = r.address;
    change(r);
    r.id = id;
    // If entry 2 takes an address first held by entry 5, then 5 >= 2 and the hash moves to 2; had
    // entry 1 held it, the hash would stay.
    if (r.address != before && !m_addressIndexStale) {
        if (before && m_firstByAddress.value(*before) == index)
            m_addressIndexStale = true; // a later entry may hold it now
        else if (r.address && m_firstByAddress.value(*r.address, index) >= index)
            m_firstByAddress.insert(*r.address, index);
    }
    emit changed(index);
}

void DeviceList::storeParameters(int index, const DeviceParamRecord &parameters)
{
    if (isValidIndex(index))
        m_records[index].parameters = parameters;
}

void DeviceList::remove(int index)
{
    if (!isValidIndex(index))
        return;
    m_records.removeAt(index);
    m_addressIndexStale = true;
    emit removed(index);
}

void DeviceList::clear()
{
    // m_nextId runs on, so an id kept from before the clear matches no later entry.
    m_records.clear();
    m_firstByAddress.clear();
    m_addressIndexStale = false;
    emit cleared();
}

QList<DeviceListEntry> DeviceList::toEntries() const
{
    QList<DeviceListEntry> entries;
    entries.reserve(m_records.size());
    for (const DeviceRecord &r : m_records) {
        DeviceListEntry entry;
        entry.isRemote = r.remote;
        entry.ip = r.addressText();
        entry.name = r.nameText();
        entry.mac = r.macOrZero();
        entry.macRead = macIsSet(entry.mac);
        entries << entry;
    }
    return entries;
}

DeviceRecord DeviceList::newRecord() const
{
    DeviceRecord r;
    r.login = m_defaultLogin;
    return r;
}

void DeviceList::addEntries(const QList<DeviceListEntry> &entries)
{
    for (const DeviceListEntry &entry : entries) {
        DeviceRecord r = newRecord();
        r.remote = entry.isRemote;
        r.name = entry.name;
        r.address = entry.ip;
        // An all-zero MAC stays unknown.
        if (entry.macRead)
            r.mac = entry.mac;
        // Stopping at the first refusal makes full() go out once, not again for the entries left
        // over.
        if (add(std::move(r)) < 0)
            break;
    }
}
