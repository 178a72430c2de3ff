#pragma once
// The view of a device list: one tile per row of its model, stacked, those
// the filter leaves out taken out of the stack. Tiles are made for the rows
// in and near the view as they come into it, and only those are shown
// widgets, so a long list costs little to load, show, scroll and filter.
// Arrow keys move the selection from tile to tile, Enter selects as a click
// does, Delete and the menu key offer the tile's actions.

#include "DeviceList.h"
#include "devices/DeviceFilterModel.h"
#include "devices/DeviceListModel.h"
#include "devices/DeviceTile.h"
#include "devices/LabelSizeCache.h"
#include "devices/TilePictures.h"

#include <QItemSelectionModel>
#include <QList>
#include <QPointer>
#include <QScrollArea>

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
    // The tile of the row, made now if it was not yet; null for no such row.
    DeviceTile *tileAt(int row);
    // The tiles made so far, in list order.
    QList<DeviceTile *> tiles() const;
    int count() const { return int(m_rows.size()); }
    // Whether the filter lets the row through.
    bool isListed(int row) const { return row >= 0 && row < count() && m_rows.at(row).listed; }
    // Rows the filter lets through.
    int shownCount() const;
    // Tiles that are shown widgets now: the listed ones in and near the view.
    int shownWidgetCount() const;
    // The row chosen last, alone or as the end of a range.
    int currentIndex() const { return m_currentIndex; }

    // The pictures every tile shows.
    void setPictures(const TilePictures &pictures);
    // Tiles made later go into the window's focus chain after the tiles
    // before them, the first one after widget.
    void setTabOrderAnchor(QWidget *widget) { m_tabOrderAnchor = widget; }

    QString filterText() const { return m_filter.filterText(); }
    void setFilterText(const QString &text);
    // Selects the tile, gives it the focus and scrolls it into view.
    void focusTile(int row);
    // The next row the filter lets through, from row in steps of step; -1 for none.
    int nextShownTile(int row, int step = 1) const;
    // The row whose tile holds the focus, else the selected one; -1 for none.
    int focusedTileIndex() const;
    void showTileMenu(int row, const QPoint &globalPos);

    // Several tiles may be selected (Ctrl+click, Shift+click, Shift with the
    // moving keys, Ctrl+A); a plain click or key selects one as before.
    void selectAllShown();
    // The ids of the selected devices the filter shows, in list order.
    QList<quint64> selectedIds() const;

    // The tiles' parent inside the scroll area.
    QWidget *content() const { return m_content; }

signals:
    // A click, key or menu entry asked this of the row's device.
    void actionRequested(int row, DeviceTile::Action action);
    // The tile menu's "Apply settings..." for these devices.
    void batchSettingsRequested(const QList<quint64> &ids);

public slots:
    // Tells of the action, then selects (Connect, Refresh) or folds (Fold)
    // the tile as a click on it does.
    void triggerAction(int row, DeviceTile::Action action);
    // A Ctrl+click toggles the tile, a Shift+click selects up to it.
    void changeSelection(int row, Qt::KeyboardModifiers modifiers);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // What the view keeps of a row, made or not.
    struct Row
    {
        DeviceTile *tile = nullptr;
        bool listed = true;
        // In content coordinates; for a listed row only.
        int top = 0;
    };

    void addRows(int first, int last);
    void updateRows(int first, int last);
    void removeRows(int first, int last);
    void removeAllRows();
    DeviceTile *madeTile(int row) const;
    DeviceTile *makeTile(int row);
    void placeInFocusChain(int row);
    int rowHeight(int row) const;
    // Where the row's tile stands (or would), in content coordinates.
    QRect rowRect(int row) const;
    void selectRow(int row);
    void selectRange(int row);
    void showSelection(const QItemSelection &selected, const QItemSelection &deselected);
    // Lists the row or not as the filter says; true when that changed.
    bool applyFilter(int row);
    int pageFrom(int row, int direction) const;
    // Shows the tile with its controls and gives it the focus; the tile
    // that had the keyboard may lie out of view now.
    void giveFocus(DeviceTile *tile, Qt::FocusReason reason);
    // The rows from first on placed below the listed row before them.
    void relayFrom(int first);
    void relay();
    void renumber();
    void fitContent();
    QRect visibleContent() const;
    // Shows the listed tiles in and near the view (and the one with the
    // focus), hides the others, and makes the tiles and controls of those shown.
    void showTilesInView();

    DeviceListModel m_model;
    DeviceFilterModel m_filter;
    QItemSelectionModel m_selection;
    QList<Row> m_rows;
    int m_currentIndex = 0;
    // Where a Shift selection starts.
    int m_anchorIndex = 0;
    QWidget *m_content = nullptr;
    QPointer<QWidget> m_tabOrderAnchor;
    // Shared by every tile of the view.
    TilePictures m_pictures;
    LabelSizeCache m_labelSizes;
};
