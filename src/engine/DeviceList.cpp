#include "DeviceList.h"

#include "settings/untIni.h"

#include <algorithm>

int DeviceList::indexOfAddress(const QString &address) const
{
    if (FAddressIndexStale)
        rebuildAddressIndex();
    return FFirstByAddress.value(address, -1);
}

int DeviceList::indexOfDevice(const QString &address, const TBuf6 &mac) const
{
    const int first = indexOfAddress(address);
    if (first < 0 || !MACIsSet(mac))
        return first;
    const auto fits = [&](const DeviceRecord &r) { return !r.mac || !MACIsSet(*r.mac) || *r.mac == mac; };
    if (fits(FRecords.at(first)))
        return first;
    // Only an address shared by several devices gets here.
    for (int i = first + 1; i < FRecords.size(); ++i) {
        const DeviceRecord &r = FRecords.at(i);
        if (r.address == address && fits(r))
            return i;
    }
    return -1;
}

int DeviceList::indexOfRemote(const QString &address) const
{
    const int first = indexOfAddress(address);
    if (first < 0)
        return -1;
    for (int i = first; i < FRecords.size(); ++i) {
        const DeviceRecord &r = FRecords.at(i);
        if (r.remote && r.address == address)
            return i;
    }
    return -1;
}

void DeviceList::rebuildAddressIndex() const
{
    FFirstByAddress.clear();
    for (int i = 0; i < FRecords.size(); ++i) {
        const auto &a = FRecords.at(i).address;
        if (a && !FFirstByAddress.contains(*a))
            FFirstByAddress.insert(*a, i);
    }
    FAddressIndexStale = false;
}

int DeviceList::indexOfId(quint64 id) const
{
    // Ids count up in list order: entries are only appended, and an update
    // keeps the id.
    const auto it = std::lower_bound(FRecords.cbegin(), FRecords.cend(), id,
                                     [](const DeviceRecord &r, quint64 wanted) { return r.id < wanted; });
    return id != 0 && it != FRecords.cend() && it->id == id ? int(it - FRecords.cbegin()) : -1;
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
    record.id = FNextId++;
    FRecords.append(std::move(record));
    const int index = int(FRecords.size()) - 1;
    // An address listed before keeps its first entry.
    if (const auto &a = FRecords.at(index).address; a && !FAddressIndexStale)
        FFirstByAddress.insert(*a, FFirstByAddress.value(*a, index));
    emit added(index);
    return index;
}

void DeviceList::update(int index, const std::function<void(DeviceRecord &)> &change)
{
    if (!isValidIndex(index))
        return;
    DeviceRecord &r = FRecords[index];
    const quint64 id = r.id;
    const std::optional<QString> before = r.address;
    change(r);
    r.id = id;
    if (r.address != before && !FAddressIndexStale) {
        if (before && FFirstByAddress.value(*before) == index)
            FAddressIndexStale = true; // a later entry may hold it now
        else if (r.address && FFirstByAddress.value(*r.address, index) >= index)
            FFirstByAddress.insert(*r.address, index);
    }
    emit changed(index);
}

void DeviceList::storeParameters(int index, const TUDP_Dev_Param_Recd &parameters)
{
    if (isValidIndex(index))
        FRecords[index].parameters = parameters;
}

void DeviceList::remove(int index)
{
    if (!isValidIndex(index))
        return;
    FRecords.removeAt(index);
    FAddressIndexStale = true;
    emit removed(index);
}

void DeviceList::clear()
{
    FRecords.clear();
    FFirstByAddress.clear();
    FAddressIndexStale = false;
    emit cleared();
}

QList<TDevListEntry> DeviceList::toEntries() const
{
    QList<TDevListEntry> entries;
    entries.reserve(FRecords.size());
    for (const DeviceRecord &r : FRecords) {
        TDevListEntry entry;
        entry.IsRemote = r.remote;
        entry.IP = r.addressText();
        entry.Name = r.nameText();
        entry.MAC = r.macOrZero();
        entry.MACRead = MACIsSet(entry.MAC);
        entries << entry;
    }
    return entries;
}

DeviceRecord DeviceList::newRecord() const
{
    DeviceRecord r;
    r.login = FDefaultLogin;
    return r;
}

void DeviceList::addEntries(const QList<TDevListEntry> &entries)
{
    for (const TDevListEntry &entry : entries) {
        DeviceRecord r = newRecord();
        r.remote = entry.IsRemote;
        r.name = entry.Name;
        r.address = entry.IP;
        // An all-zero MAC stays unknown.
        if (entry.MACRead)
            r.mac = entry.MAC;
        if (add(std::move(r)) < 0)
            break;
    }
}
