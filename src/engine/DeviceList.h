#pragma once
// The devices the tool shows, in list order: the store behind the tiles. A
// search fills it, remote devices are added by address, and the settings
// file keeps it from one run to the next. Views follow its signals.

#include "DeviceRecord.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

struct DeviceListEntry;

class DeviceList : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    int count() const { return int(m_records.size()); }
    const DeviceRecord &at(int index) const { return m_records.at(index); }
    bool isValidIndex(int index) const { return index >= 0 && index < m_records.size(); }
    // The first entry with exactly this address, or -1.
    int indexOfAddress(const QString &address) const;
    int indexOfId(quint64 id) const;
    // The entry of the device with this MAC at this address: the first
    // entry at the address when its MAC is that one or not known (or the
    // MAC given is all zero), else a later entry at the address that fits
    // the same way; -1 when none does. Two devices on one address are two
    // entries.
    int indexOfDevice(const QString &address, const Bytes6 &mac) const;
    // The first remote entry with exactly this address, or -1.
    int indexOfRemote(const QString &address) const;

    // The credentials a new entry starts with (the program's defaults).
    void setDefaultLogin(const LogRecord &login) { m_defaultLogin = login; }
    // An empty entry with those credentials, ready to fill and add.
    DeviceRecord newRecord() const;

    // The most entries the list holds: the settings file keeps no more, and
    // a flood of records from spoofed addresses must not grow it without end.
    static int capacity();
    bool isFull() const { return count() >= capacity(); }

    // Appends; the record gets its id here. Returns the new index, or -1
    // when the list is full (full() then tells why nothing was added).
    int add(DeviceRecord record);
    // Changes the entry at index and tells the views.
    void update(int index, const std::function<void(DeviceRecord &)> &change);
    // Keeps parameters written to the device without telling the views:
    // they show what the device last reported, not what was asked of it.
    void storeParameters(int index, const DeviceParamRecord &parameters);
    void remove(int index);
    void clear();

    // The settings file's form of the list, and back.
    QList<DeviceListEntry> toEntries() const;
    void addEntries(const QList<DeviceListEntry> &entries);

signals:
    void added(int index);
    void changed(int index);
    void removed(int index);
    void cleared();
    // An entry was refused because the list is full.
    void full();

private:
    void rebuildAddressIndex() const;

    QList<DeviceRecord> m_records;
    // Every record of a search looks its device up by address, so a flood
    // of records would scan the list once each: the index of the first
    // entry per address. Built again on the next lookup after a removal or
    // an address that left an entry; kept in step otherwise.
    mutable QHash<QString, int> m_firstByAddress;
    mutable bool m_addressIndexStale = false;
    quint64 m_nextId = 1;
    LogRecord m_defaultLogin;
};
