#include "DeviceFilterModel.h"

#include "DeviceListModel.h"

DeviceFilterModel::DeviceFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setFilterRole(DeviceListModel::SearchTextRole);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    // The list keeps its order: the filter only leaves rows out.
    setDynamicSortFilter(true);
}

void DeviceFilterModel::setFilterText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == FText)
        return;
    FText = trimmed;
    setFilterFixedString(trimmed);
}

bool DeviceFilterModel::acceptsSourceRow(int sourceRow) const
{
    return FText.isEmpty() || filterAcceptsRow(sourceRow, {});
}
