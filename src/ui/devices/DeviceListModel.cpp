/*
 * Presents the device list as rows of an item model and keeps the address marks in step with it.
 * Signals of the list arrive after it has changed; each handler updates the mark index and the
 * announced row count, then tells the views. One changed entry can alter the marks of other rows,
 * so the index returns those rows and they get their own dataChanged.
 */
#include "DeviceListModel.h"

#include "protocol/Conversions.h"

#include <utility>

DeviceListModel::DeviceListModel(DeviceList &devices, QObject *parent)
    : QAbstractListModel(parent), m_devices(devices), m_rows(devices.count())
{
    connect(&m_devices, &DeviceList::added, this, &DeviceListModel::entryAdded);
    connect(&m_devices, &DeviceList::changed, this, &DeviceListModel::entryChanged);
    connect(&m_devices, &DeviceList::removed, this, &DeviceListModel::entryRemoved);
    connect(&m_devices, &DeviceList::cleared, this, &DeviceListModel::listCleared);
    // Entries already in the list are marked here, since no added signal will come for them.
    m_marks.reset(m_devices, {});
}

int DeviceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QString DeviceListModel::searchText(const DeviceRecord &record)
{
    QStringList parts{record.nameText(), record.addressText()};
    if (record.mac) {
        const QString spaced = macToEditStr(*record.mac);
        parts << spaced << QString(spaced).replace(QLatin1Char(' '), QLatin1Char(':'))
              << QString(spaced).replace(QLatin1Char(' '), QLatin1Char('-')) << QString(spaced).remove(QLatin1Char(' '));
    }
    return parts.join(QLatin1Char('\n'));
}

QVariant DeviceListModel::data(const QModelIndex &index, int role) const
{
    // The second check matters during a removal: the list is already one shorter while m_rows
    // still counts the old last row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || !m_devices.isValidIndex(index.row()))
        return {};
    const DeviceRecord &r = m_devices.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return r.nameText();
    case AddressRole:
        return r.addressText();
    case MacTextRole:
        return r.mac ? macToEditStr(*r.mac) : QString();
    case LinkRole:
        return int(r.link);
    case RemoteRole:
        return r.remote;
    case IdRole:
        return r.id;
    case SearchTextRole:
        return searchText(r);
    case AddressMarkRole:
        return marksOf(index.row());
    case ConflictsWithRole:
        return conflictsWith(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert({{AddressRole, "address"}, {MacTextRole, "mac"}, {LinkRole, "link"}, {RemoteRole, "remote"},
                  {IdRole, "id"}, {SearchTextRole, "searchText"},
                  {AddressMarkRole, "addressMark"}, {ConflictsWithRole, "conflictsWith"}});
    return names;
}

void DeviceListModel::setLocalInterfaces(const QList<NetInterface> &interfaces)
{
    // The old marks are kept for comparison, so only rows whose marks differ are announced.
    const QList<AddressMarks> before = m_marks.marks();
    m_marks.reset(m_devices, interfaces);
    QList<int> changed;
    for (int row = 0; row < m_marks.marks().size(); ++row) {
        if (row >= before.size() || before.at(row) != m_marks.marks().at(row))
            changed << row;
    }
    announceMarkChanges(changed);
}

const AddressMarks &DeviceListModel::marks(int row) const
{
    // A reference is returned, so a row out of range needs an empty object that outlives the call.
    static const AddressMarks none;
    return row >= 0 && row < m_marks.marks().size() ? m_marks.marks().at(row) : none;
}

int DeviceListModel::marksOf(int row) const
{
    const AddressMarks &m = marks(row);
    // A device with both marks gives 2 | 1 = 3.
    return (m.inConflict() ? ConflictMark : NoMark) | (m.offSubnet ? OffSubnetMark : NoMark);
}

QStringList DeviceListModel::conflictsWith(int row) const
{
    QStringList others;
    for (const int other : marks(row).conflictsWith) {
        if (!m_devices.isValidIndex(other))
            continue;
        const DeviceRecord &r = m_devices.at(other);
        const QString name = untilFirstZero(r.nameText());
        const Bytes6 mac = r.macOrZero();
        const QString macText = QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(mac.data()), int(mac.size())).toHex(':').toUpper());
        // Both values go in with one arg call, so a "%2" within a device name is not taken for a
        // placeholder. A nameless device reads "- (0A:1B:2C:3D:4E:5F)".
        others << QStringLiteral("%1 (%2)").arg(name.isEmpty() ? QStringLiteral("-") : name, macText);
    }
    return others;
}

int DeviceListModel::conflictCount() const
{
    return m_marks.conflictCount();
}

void DeviceListModel::announceMarkChanges(const QList<int> &rows)
{
    for (const int row : rows) {
        // Rows from m_rows on are not announced yet; their marks are read when they are inserted.
        if (row < m_rows) {
            const QModelIndex at = this->index(row);
            emit dataChanged(at, at, {AddressMarkRole, ConflictsWithRole});
        }
    }
}

void DeviceListModel::addEntries(const QList<DeviceListEntry> &entries)
{
    // With 3 rows and a list that takes 4 more, last becomes 6 and rows 3 to 6 are inserted at
    // once. A list that takes none leaves last at 2, and no insert is announced.
    const int first = m_rows;
    m_collecting = true;
    m_devices.addEntries(entries);
    m_collecting = false;
    // Emptied before any signal goes out, so the next batch starts with nothing collected.
    const QList<int> changed = std::exchange(m_collectedMarkChanges, {});
    const int last = m_devices.count() - 1;
    if (last >= first) {
        beginInsertRows({}, first, last);
        m_rows = last + 1;
        endInsertRows();
    }
    announceMarkChanges(changed);
}

void DeviceListModel::entryAdded(int index)
{
    // The new row is shown with its marks; those it gives others follow.
    const QList<int> changed = m_marks.entryChanged(m_devices, index);
    if (m_collecting) {
        // Several new entries may change the same earlier row; it is collected once.
        for (const int row : changed)
            if (row < m_rows && !m_collectedMarkChanges.contains(row))
                m_collectedMarkChanges << row;
        return;
    }
    beginInsertRows({}, index, index);
    ++m_rows;
    endInsertRows();
    announceMarkChanges(changed);
}

void DeviceListModel::entryChanged(int index)
{
    // The marks are updated first, so a view that rereads the whole row on the second signal gets
    // the current ones.
    announceMarkChanges(m_marks.entryChanged(m_devices, index));
    const QModelIndex at = this->index(index);
    emit dataChanged(at, at);
}

void DeviceListModel::entryRemoved(int index)
{
    // beginRemoveRows needs a range within the announced rows.
    if (index < 0 || index >= m_rows)
        return;
    beginRemoveRows({}, index, index);
    --m_rows;
    // Updated before endRemoveRows, so views that react to the removal find rows and marks in
    // agreement; the other rows' mark changes wait until the removal is complete.
    const QList<int> changed = m_marks.entryRemoved(m_devices, index);
    endRemoveRows();
    announceMarkChanges(changed);
}

void DeviceListModel::listCleared()
{
    // A reset makes views read everything anew, so no mark changes are announced one by one.
    beginResetModel();
    m_rows = 0;
    m_marks.clear();
    endResetModel();
}
