#pragma once
// The engine's device list as an item model: one row per entry, in list
// order. Views, filters and selections work on it; the list stays the store.

#include "AddressCheck.h"
#include "DeviceList.h"

#include <QAbstractListModel>

class DeviceListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        AddressRole = Qt::UserRole + 1,
        MacTextRole,
        LinkRole,
        RemoteRole,
        IdRole,
        // Name, address and the MAC in the spellings people type: what a
        // filter looks in.
        SearchTextRole,
        // AddressMark flags: the device shares its address with another
        // MAC, or lies outside the subnets of the card it answered on.
        AddressMarkRole,
        // The other devices on its address, as "name (MAC)".
        ConflictsWithRole,
    };
    enum AddressMark { NoMark = 0, OffSubnetMark = 1, ConflictMark = 2 };

    explicit DeviceListModel(DeviceList &devices, QObject *parent = nullptr);

    DeviceList &devices() const { return m_devices; }
    const DeviceRecord &record(int row) const { return m_devices.at(row); }
    // Appends the entries to the list (as far as it has room) and announces
    // them as one insert: a saved list of hundreds is laid out once.
    void addEntries(const QList<DeviceListEntry> &entries);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString searchText(const DeviceRecord &record);

    // The PC's network cards that the subnet check judges by; none until
    // given (then no device is marked outside).
    void setLocalInterfaces(const QList<NetInterface> &interfaces);
    const AddressMarks &marks(int row) const;
    int marksOf(int row) const;
    QStringList conflictsWith(int row) const;
    // Addresses held by more than one device now.
    int conflictCount() const;

private:
    void entryAdded(int index);
    void entryChanged(int index);
    void entryRemoved(int index);
    void listCleared();
    void announceMarkChanges(const QList<int> &rows);

    DeviceList &m_devices;
    // The list changes before it tells; the model's rows follow its signals,
    // so views never see a row the model has not announced.
    int m_rows = 0;
    // While addEntries runs, the rows it adds wait to be announced together,
    // and so do the mark changes they make on rows announced before.
    bool m_collecting = false;
    QList<int> m_collectedMarkChanges;
    QList<NetInterface> m_interfaces;
    AddressMarkIndex m_marks;
};
