#include "DeviceListModel.h"

#include "protocol/untChangeFormat.h"

DeviceListModel::DeviceListModel(DeviceList &devices, QObject *parent)
    : QAbstractListModel(parent), FDevices(devices), FRows(devices.count())
{
    connect(&FDevices, &DeviceList::added, this, &DeviceListModel::entryAdded);
    connect(&FDevices, &DeviceList::changed, this, &DeviceListModel::entryChanged);
    connect(&FDevices, &DeviceList::removed, this, &DeviceListModel::entryRemoved);
    connect(&FDevices, &DeviceList::cleared, this, &DeviceListModel::listCleared);
    FMarks.reset(FDevices, {});
}

int DeviceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FRows;
}

QString DeviceListModel::searchText(const DeviceRecord &record)
{
    QStringList parts{record.nameText(), record.addressText()};
    if (record.mac) {
        const QString spaced = MACToEditStr(*record.mac);
        parts << spaced << QString(spaced).replace(QLatin1Char(' '), QLatin1Char(':'))
              << QString(spaced).replace(QLatin1Char(' '), QLatin1Char('-')) << QString(spaced).remove(QLatin1Char(' '));
    }
    return parts.join(QLatin1Char('\n'));
}

QVariant DeviceListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || !FDevices.isValidIndex(index.row()))
        return {};
    const DeviceRecord &r = FDevices.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return r.nameText();
    case AddressRole:
        return r.addressText();
    case MacTextRole:
        return r.mac ? MACToEditStr(*r.mac) : QString();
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
    const QList<AddressMarks> before = FMarks.marks();
    FMarks.reset(FDevices, interfaces);
    QList<int> changed;
    for (int row = 0; row < FMarks.marks().size(); ++row) {
        if (row >= before.size() || before.at(row) != FMarks.marks().at(row))
            changed << row;
    }
    announceMarkChanges(changed);
}

const AddressMarks &DeviceListModel::marks(int row) const
{
    static const AddressMarks none;
    return row >= 0 && row < FMarks.marks().size() ? FMarks.marks().at(row) : none;
}

int DeviceListModel::marksOf(int row) const
{
    const AddressMarks &m = marks(row);
    return (m.inConflict() ? ConflictMark : NoMark) | (m.offSubnet ? OffSubnetMark : NoMark);
}

QStringList DeviceListModel::conflictsWith(int row) const
{
    QStringList others;
    for (const int other : marks(row).conflictsWith) {
        if (!FDevices.isValidIndex(other))
            continue;
        const DeviceRecord &r = FDevices.at(other);
        const QString name = UntilFirstZero(r.nameText());
        const TBuf6 mac = r.macOrZero();
        const QString macText = QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(mac.data()), int(mac.size())).toHex(':').toUpper());
        others << QStringLiteral("%1 (%2)").arg(name.isEmpty() ? QStringLiteral("-") : name, macText);
    }
    return others;
}

int DeviceListModel::conflictCount() const
{
    return FMarks.conflictCount();
}

void DeviceListModel::announceMarkChanges(const QList<int> &rows)
{
    for (const int row : rows) {
        if (row < FRows) {
            const QModelIndex at = this->index(row);
            emit dataChanged(at, at, {AddressMarkRole, ConflictsWithRole});
        }
    }
}

void DeviceListModel::entryAdded(int index)
{
    // The new row is shown with its marks; those it gives others follow.
    const QList<int> changed = FMarks.entryChanged(FDevices, index);
    beginInsertRows({}, index, index);
    ++FRows;
    endInsertRows();
    announceMarkChanges(changed);
}

void DeviceListModel::entryChanged(int index)
{
    announceMarkChanges(FMarks.entryChanged(FDevices, index));
    const QModelIndex at = this->index(index);
    emit dataChanged(at, at);
}

void DeviceListModel::entryRemoved(int index)
{
    if (index < 0 || index >= FRows)
        return;
    beginRemoveRows({}, index, index);
    --FRows;
    const QList<int> changed = FMarks.entryRemoved(FDevices, index);
    endRemoveRows();
    announceMarkChanges(changed);
}

void DeviceListModel::listCleared()
{
    beginResetModel();
    FRows = 0;
    FMarks.clear();
    endResetModel();
}
