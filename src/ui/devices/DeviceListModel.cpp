#include "DeviceListModel.h"

#include "protocol/untChangeFormat.h"

DeviceListModel::DeviceListModel(DeviceList &devices, QObject *parent)
    : QAbstractListModel(parent), FDevices(devices), FRows(devices.count())
{
    connect(&FDevices, &DeviceList::added, this, &DeviceListModel::entryAdded);
    connect(&FDevices, &DeviceList::changed, this, &DeviceListModel::entryChanged);
    connect(&FDevices, &DeviceList::removed, this, &DeviceListModel::entryRemoved);
    connect(&FDevices, &DeviceList::cleared, this, &DeviceListModel::listCleared);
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
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert({{AddressRole, "address"}, {MacTextRole, "mac"}, {LinkRole, "link"}, {RemoteRole, "remote"},
                  {IdRole, "id"}, {SearchTextRole, "searchText"}});
    return names;
}

void DeviceListModel::entryAdded(int index)
{
    beginInsertRows({}, index, index);
    ++FRows;
    endInsertRows();
}

void DeviceListModel::entryChanged(int index)
{
    const QModelIndex at = this->index(index);
    emit dataChanged(at, at);
}

void DeviceListModel::entryRemoved(int index)
{
    if (index < 0 || index >= FRows)
        return;
    beginRemoveRows({}, index, index);
    --FRows;
    endRemoveRows();
}

void DeviceListModel::listCleared()
{
    beginResetModel();
    FRows = 0;
    endResetModel();
}
