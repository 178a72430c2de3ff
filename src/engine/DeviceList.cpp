#include "DeviceList.h"

#include "settings/untIni.h"

int DeviceList::indexOfAddress(const QString &address) const
{
    for (int i = 0; i < FRecords.size(); ++i) {
        if (FRecords.at(i).address == address)
            return i;
    }
    return -1;
}

int DeviceList::indexOfId(quint64 id) const
{
    for (int i = 0; id != 0 && i < FRecords.size(); ++i) {
        if (FRecords.at(i).id == id)
            return i;
    }
    return -1;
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
    emit added(index);
    return index;
}

void DeviceList::update(int index, const std::function<void(DeviceRecord &)> &change)
{
    if (!isValidIndex(index))
        return;
    change(FRecords[index]);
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
    emit removed(index);
}

void DeviceList::clear()
{
    FRecords.clear();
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
