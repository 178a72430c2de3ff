#pragma once
// The rows of a device list model whose name, MAC or address holds a text,
// as the user types it: any case, the MAC with or without separators.

#include <QSortFilterProxyModel>

class DeviceFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit DeviceFilterModel(QObject *parent = nullptr);

    QString filterText() const { return m_text; }
    // An empty or blank text lets every row through.
    void setFilterText(const QString &text);
    bool acceptsSourceRow(int sourceRow) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_text;
};
