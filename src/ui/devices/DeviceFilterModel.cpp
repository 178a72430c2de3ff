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
    if (trimmed == m_text)
        return;
    m_text = trimmed;
    setFilterFixedString(trimmed);
}

bool DeviceFilterModel::acceptsSourceRow(int sourceRow) const
{
    return filterAcceptsRow(sourceRow, {});
}

bool DeviceFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // Without a text every row is in, and a search's records are not made
    // into search texts one by one.
    return m_text.isEmpty() || QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}
