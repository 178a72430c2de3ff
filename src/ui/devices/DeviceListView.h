#pragma once
// The scrolling list that shows the device tiles.

#include "DeviceList.h"
#include "devices/DeviceFilterModel.h"
#include "devices/DeviceListModel.h"
#include "devices/DeviceTile.h"
#include "devices/LabelSizeCache.h"

#include <QItemSelectionModel>
#include <QList>
#include <QScrollArea>

// The view of a device list: one tile per row of its model, stacked, those
// the filter leaves out taken out of the stack. Only the tiles in and near
// the view are shown widgets, so a long list costs little to show, scroll
// and filter. Arrow keys move the selection from tile to
// tile, Enter selects as a click does, Delete and the menu key offer the
// tile's actions.
class DeviceListView : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int Gap = 2;

    // Shows the entries of devices and follows their changes.
    explicit DeviceListView(DeviceList &devices, QWidget *parent = nullptr);
    ~DeviceListView() override;

    DeviceList &devices() const { return m_model.devices(); }
    DeviceListModel &model() { return m_model; }
    DeviceFilterModel &filter() { return m_filter; }
    QItemSelectionModel &selection() { return m_selection; }
    DeviceTile *fGet(int index) const;
    int count() const { return int(m_iotDevList.size()); }
    // Tiles the filter lets through.
    int shownCount() const;
    // Tiles that are shown widgets now: the listed ones in and near the view.
    int shownWidgetCount() const;
    int nowIotDevIndex() const { return m_nowIotDevIndex; }

    QString filterText() const { return m_filter.filterText(); }
    void setFilterText(const QString &text);
    // Selects the tile, gives it the focus and scrolls it into view.
    void focusTile(int index);
    // The next tile the filter lets through, from Index in steps of step; -1 for none.
    int nextShownTile(int index, int step = 1) const;
    // The tile that holds the focus, else the selected one; -1 for none.
    int focusedTileIndex() const;
    void showTileMenu(int itemIndex, const QPoint &globalPos);

    // Several tiles may be selected (Ctrl+click, Shift+click, Shift with the
    // moving keys, Ctrl+A); a plain click or key selects one as before.
    void selectAllShown();
    // The ids of the selected devices the filter shows, in list order.
    QList<quint64> selectedIds() const;

    const PixmapList *m_devicePixmaps = nullptr;
    const PixmapList *m_rowPixmaps = nullptr;
    // The badges every tile shows its address marks with.
    AddressMarkPictures m_addressMarkPictures;

    // The tiles' parent inside the scroll area.
    QWidget *content() const { return m_content; }

signals:
    void onIotDevClick(int itemIndex, int tag);
    // The tile menu's "Apply settings..." for these devices.
    void batchSettingsRequested(const QList<quint64> &ids);

public slots:
    void tileClick(int itemIndex, int tag);
    // A Ctrl+click toggles the tile, a Shift+click selects up to it.
    void tileSelectClick(int itemIndex, Qt::KeyboardModifiers modifiers);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rowsAdded(int first, int last);
    void rowsChanged(int first, int last);
    void rowsGone(int first, int last);
    void selectRow(int index);
    void selectRange(int index);
    void showSelection(const QItemSelection &selected, const QItemSelection &deselected);
    // Lists the tile or not as the filter says; true when that changed.
    bool applyFilter(int index);
    int pageFrom(int index, int direction) const;
    void iotAdd(int index);
    void iotClear();
    void delItem(int item);
    void relay();
    void renumber();
    void fitContent();
    QRect visibleContent() const;
    // Shows the listed tiles in and near the view (and the one with the
    // focus), hides the others, and makes the controls of those shown.
    void showTilesInView();

    DeviceListModel m_model;
    DeviceFilterModel m_filter;
    QItemSelectionModel m_selection;
    QList<DeviceTile *> m_iotDevList;
    int m_nowIotDevIndex = 0;
    // Where a Shift selection starts.
    int m_anchorIndex = 0;
    QWidget *m_content = nullptr;
    // Shared by every tile of the view.
    LabelSizeCache m_labelSizes;
};
