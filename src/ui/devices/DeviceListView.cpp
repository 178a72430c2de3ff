#include "devices/DeviceListView.h"

#include "devices/TileAccessible.h"
#include "session/ProgramTexts.h"
#include "widgets/ColorScheme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

DeviceListView::DeviceListView(DeviceList &devices, QWidget *parent)
    : QScrollArea(parent), m_model(devices), m_selection(&m_model)
{
    TileAccessible::install();
    setGeometry(12, 12, 295, 530);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    SchemeFill::attach(this, ColorScheme::Role::Surface);
    setAutoFillBackground(true);
    m_content = new QWidget;
    m_content->setAutoFillBackground(true);
    SchemeFill::attach(m_content, ColorScheme::Role::Surface);
    m_content->resize(295, Gap);
    setWidget(m_content);
    SchemeFill::attach(viewport(), ColorScheme::Role::Surface);
    verticalScrollBar()->setTracking(true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DeviceListView::showTilesInView);

    // The filter follows the model before the tiles do, so a new tile
    // already knows whether it is shown.
    m_filter.setSourceModel(&m_model);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsAdded(first, last); });
    connect(&m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { rowsChanged(from.row(), to.row()); });
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { rowsGone(first, last); });
    connect(&m_model, &QAbstractItemModel::modelReset, this, &DeviceListView::iotClear);
    connect(&m_selection, &QItemSelectionModel::selectionChanged, this, &DeviceListView::showSelection);
    rowsAdded(0, m_model.rowCount() - 1);
}

DeviceListView::~DeviceListView()
{
    // The tiles are children of the content widget and go with it.
    m_iotDevList.clear();
}

void DeviceListView::rowsAdded(int first, int last)
{
    for (int row = first; row <= last; ++row)
        iotAdd(row);
}

void DeviceListView::rowsChanged(int first, int last)
{
    bool shownChanged = false;
    for (int row = first; row <= last; ++row) {
        DeviceTile *tile = fGet(row);
        if (!tile)
            continue;
        tile->showRecord(m_model.record(row));
        tile->showAddressMarks(m_model.marksOf(row), m_model.conflictsWith(row));
        // A new name or address can take a tile into the filter or out.
        shownChanged = applyFilter(row) || shownChanged;
    }
    if (shownChanged)
        relay();
}

void DeviceListView::rowsGone(int first, int last)
{
    for (int row = last; row >= first; --row)
        delItem(row);
}

void DeviceListView::iotAdd(int index)
{
    // Entries are only ever appended.
    Q_ASSERT(index == count());
    // The tile's controls are made once it comes into view.
    auto *tile = new DeviceTile(m_content, true, &m_labelSizes);
    tile->setAddressMarkPictures(&m_addressMarkPictures);
    tile->showRecord(m_model.record(index));
    tile->showAddressMarks(m_model.marksOf(index), m_model.conflictsWith(index));
    int top = Gap;
    for (qsizetype i = m_iotDevList.size() - 1; i >= 0; --i) {
        if (m_iotDevList.at(i)->listed()) {
            top = m_iotDevList.at(i)->geometry().bottom() + 1 + Gap;
            break;
        }
    }
    tile->move(DeviceTile::TileLeft, top);
    tile->m_index = count();
    tile->setObjectName(QStringLiteral("IOTDev_%1").arg(tile->m_index));
    connect(tile, &DeviceTile::onIotDevClick, this, &DeviceListView::tileClick);
    connect(tile, &DeviceTile::onIotDevMenu, this, &DeviceListView::showTileMenu);
    connect(tile, &DeviceTile::onIotDevSelect, this, &DeviceListView::tileSelectClick);
    tile->setDevImgList(m_devicePixmaps);
    tile->setDevImgList16(m_rowPixmaps);
    m_iotDevList.append(tile);
    tile->setListed(m_filter.acceptsSourceRow(index));
    // Hidden on purpose, so that showing the window does not show it.
    const bool inView = tile->listed() && tile->geometry().intersects(visibleContent());
    if (inView)
        tile->ensureControls();
    tile->setVisible(inView);
    fitContent();
}

void DeviceListView::iotClear()
{
    const QList<DeviceTile *> tiles = std::exchange(m_iotDevList, {});
    for (DeviceTile *tile : tiles) {
        // Deferred: the clear may run inside a handler of one of these tiles.
        tile->hide();
        tile->deleteLater();
    }
    fitContent();
}

void DeviceListView::delItem(int item)
{
    if (item < 0 || item >= count())
        return;
    DeviceTile *tile = m_iotDevList.takeAt(item);
    // The click that asked for the delete may still be on this tile's stack.
    tile->hide();
    tile->deleteLater();
    renumber();
}

DeviceTile *DeviceListView::fGet(int index) const
{
    return (index >= 0 && index < count()) ? m_iotDevList.at(index) : nullptr;
}

int DeviceListView::shownCount() const
{
    return int(std::count_if(m_iotDevList.cbegin(), m_iotDevList.cend(),
                             [](const DeviceTile *tile) { return tile->listed(); }));
}

int DeviceListView::shownWidgetCount() const
{
    return int(std::count_if(m_iotDevList.cbegin(), m_iotDevList.cend(),
                             [](const DeviceTile *tile) { return !tile->isHidden(); }));
}

void DeviceListView::tileClick(int itemIndex, int tag)
{
    DeviceTile *const clicked = fGet(itemIndex);
    const QWidget *focus = QApplication::focusWidget();
    const bool focusOnTile = clicked && focus && (focus == clicked || clicked->isAncestorOf(focus));
    setFocus();
    emit onIotDevClick(itemIndex, tag);
    // The handler may have cleared or shrunk the list.
    DeviceTile *tile = fGet(itemIndex);
    if (focusOnTile && tile != clicked) {
        // Its tile is gone: the keyboard goes on with the next one.
        int next = nextShownTile(itemIndex - 1, 1);
        if (next < 0)
            next = nextShownTile(itemIndex, -1);
        focusTile(next);
        return;
    }
    if (!tile)
        return;
    switch (tag) {
    case DeviceTile::TagBack:
    case DeviceTile::TagRefresh:
        selectRow(itemIndex);
        if (tile->smallState()) {
            tile->setSmallState(false);
            relay();
        }
        break;
    case DeviceTile::TagName:
        tile->setSmallState(!tile->smallState());
        relay();
        break;
    default:
        break;
    }
}

void DeviceListView::selectRow(int index)
{
    m_nowIotDevIndex = index;
    m_anchorIndex = index;
    m_selection.setCurrentIndex(m_model.index(index), QItemSelectionModel::ClearAndSelect);
}

void DeviceListView::selectRange(int index)
{
    // From the anchor (the last tile chosen alone or by Ctrl) to Index, the
    // tiles the filter shows; the anchor stays for the next Shift step.
    const int anchor = fGet(m_anchorIndex) ? m_anchorIndex : index;
    QItemSelection range;
    for (int row = std::min(anchor, index); row <= std::max(anchor, index); ++row)
        if (DeviceTile *tile = fGet(row); tile && tile->listed())
            range.select(m_model.index(row), m_model.index(row));
    m_nowIotDevIndex = index;
    m_anchorIndex = anchor;
    m_selection.select(range, QItemSelectionModel::ClearAndSelect);
    m_selection.setCurrentIndex(m_model.index(index), QItemSelectionModel::NoUpdate);
}

void DeviceListView::tileSelectClick(int itemIndex, Qt::KeyboardModifiers modifiers)
{
    DeviceTile *tile = fGet(itemIndex);
    if (!tile)
        return;
    if (modifiers & Qt::ShiftModifier) {
        selectRange(itemIndex);
    } else {
        m_nowIotDevIndex = itemIndex;
        m_anchorIndex = itemIndex;
        m_selection.setCurrentIndex(m_model.index(itemIndex), QItemSelectionModel::Toggle);
    }
    tile->ensureControls();
    tile->show();
    tile->setFocus(Qt::MouseFocusReason);
    showTilesInView();
}

void DeviceListView::selectAllShown()
{
    QItemSelection all;
    for (int row = 0; row < count(); ++row)
        if (m_iotDevList.at(row)->listed())
            all.select(m_model.index(row), m_model.index(row));
    m_selection.select(all, QItemSelectionModel::ClearAndSelect);
}

QList<quint64> DeviceListView::selectedIds() const
{
    // The list removes an entry before its model says so: while the
    // selection still follows, a row may lie past the list's end.
    const int listed = m_model.devices().count();
    QList<int> rows;
    for (const QModelIndex &index : m_selection.selectedRows())
        if (DeviceTile *tile = fGet(index.row()); tile && tile->listed() && index.row() < listed)
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    QList<quint64> ids;
    for (int row : rows)
        ids << m_model.record(row).id;
    return ids;
}

void DeviceListView::showSelection(const QItemSelection &selected, const QItemSelection &deselected)
{
    for (const QModelIndex &index : deselected.indexes())
        if (DeviceTile *tile = fGet(index.row()); tile && tile->clickState())
            tile->setClickState(false);
    for (const QModelIndex &index : selected.indexes())
        if (DeviceTile *tile = fGet(index.row()))
            tile->setClickState(true);
}

bool DeviceListView::applyFilter(int index)
{
    DeviceTile *tile = fGet(index);
    const bool listed = m_filter.acceptsSourceRow(index);
    if (!tile || tile->listed() == listed)
        return false;
    tile->setListed(listed);
    return true;
}

void DeviceListView::setFilterText(const QString &text)
{
    m_filter.setFilterText(text);
    bool shownChanged = false;
    for (int i = 0; i < count(); ++i)
        shownChanged = applyFilter(i) || shownChanged;
    if (shownChanged)
        relay();
}

int DeviceListView::nextShownTile(int index, int step) const
{
    for (int i = index + step; i >= 0 && i < count(); i += step)
        if (m_iotDevList.at(i)->listed())
            return i;
    return -1;
}

int DeviceListView::pageFrom(int index, int direction) const
{
    // The last shown tile no further than a view's height away.
    int to = nextShownTile(index, direction);
    if (to < 0)
        return -1;
    const int start = m_iotDevList.at(index >= 0 && index < count() ? index : to)->y();
    for (int next = nextShownTile(to, direction); next >= 0; next = nextShownTile(next, direction)) {
        if (std::abs(m_iotDevList.at(next)->y() - start) >= viewport()->height())
            break;
        to = next;
    }
    return to;
}

int DeviceListView::focusedTileIndex() const
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto *tile = qobject_cast<DeviceTile *>(w); tile && m_iotDevList.value(tile->m_index) == tile)
            return tile->m_index;
        if (w == this)
            break;
    }
    DeviceTile *const now = fGet(m_nowIotDevIndex);
    return now && now->listed() && now->clickState() ? m_nowIotDevIndex : -1;
}

void DeviceListView::focusTile(int index)
{
    DeviceTile *tile = fGet(index);
    if (!tile || !tile->listed())
        return;
    selectRow(index);
    ensureWidgetVisible(tile, 0, Gap);
    tile->ensureControls();
    tile->show();
    tile->setFocus(Qt::OtherFocusReason);
    // The tile that had the keyboard may lie out of view now.
    showTilesInView();
}

void DeviceListView::keyPressEvent(QKeyEvent *event)
{
    const int from = focusedTileIndex();
    int to = -1;
    if (event->matches(QKeySequence::SelectAll)) {
        selectAllShown();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Down:
        to = nextShownTile(from, 1);
        break;
    case Qt::Key_Up:
        to = from < 0 ? nextShownTile(-1, 1) : nextShownTile(from, -1);
        break;
    case Qt::Key_Home:
        to = nextShownTile(-1, 1);
        break;
    case Qt::Key_End:
        to = nextShownTile(count(), -1);
        break;
    case Qt::Key_PageDown:
        to = pageFrom(from, 1);
        break;
    case Qt::Key_PageUp:
        to = from < 0 ? nextShownTile(-1, 1) : pageFrom(from, -1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Folds and unfolds the tile, as its arrow does.
        if (DeviceTile *tile = fGet(from); tile && tile->smallState() == (event->key() == Qt::Key_Right)) {
            tile->setSmallState(event->key() == Qt::Key_Left);
            relay();
            ensureWidgetVisible(tile, 0, Gap);
        }
        event->accept();
        return;
    default:
        QScrollArea::keyPressEvent(event);
        return;
    }
    // At either end the selection stays where it is.
    if (to < 0)
        to = from;
    if (event->modifiers() & Qt::ShiftModifier) {
        // Shift widens the selection from the anchor instead of moving it.
        if (DeviceTile *tile = fGet(to); tile && tile->listed()) {
            selectRange(to);
            ensureWidgetVisible(tile, 0, Gap);
            tile->ensureControls();
            tile->show();
            tile->setFocus(Qt::OtherFocusReason);
            showTilesInView();
        }
    } else {
        focusTile(to);
    }
    event->accept();
}

void DeviceListView::showTileMenu(int itemIndex, const QPoint &globalPos)
{
    if (!m_model.devices().isValidIndex(itemIndex))
        return;
    const DeviceRecord &device = m_model.record(itemIndex);
    // The list may change while the menu is open: the device is found again by its id.
    const quint64 id = device.id;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnu_Device"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [this, menu, id](const char *key, int tag, bool enabled) {
        QAction *action = menu->addAction(langText(key));
        action->setEnabled(enabled);
        action->setData(tag);
        connect(action, &QAction::triggered, this, [this, id, tag] {
            const DeviceList &list = m_model.devices();
            if (const int row = list.indexOfId(id); row >= 0)
                tileClick(row, tag);
            // Chosen from its menu, the tile keeps the keyboard.
            if (DeviceTile *tile = fGet(list.indexOfId(id)); tile && tile->isVisible())
                tile->setFocus(Qt::PopupFocusReason);
        });
    };
    add("lang_Menu_DevConnect", DeviceTile::TagBack, true);
    add("lang_Lbl_DevWebsite", DeviceTile::TagOpenURL, true);
    add("lang_Lbl_DevRefresh", DeviceTile::TagRefresh, true);
    add("lang_Lbl_DevRestart", DeviceTile::TagRestart, !device.remote);
    // The selection when the tile is part of it, else the tile alone.
    QList<quint64> batch = selectedIds();
    if (!batch.contains(id))
        batch = {id};
    QAction *apply = menu->addAction(langText("lang_Menu_BatchSettings"));
    apply->setObjectName(QStringLiteral("mi_TileBatchSettings"));
    connect(apply, &QAction::triggered, this, [this, batch] { emit batchSettingsRequested(batch); });
    menu->addSeparator();
    add("lang_Lbl_DevDevDel", DeviceTile::TagDelete, true);
    menu->popup(globalPos);
}

void DeviceListView::relay()
{
    // Tile tops live in content coordinates here, so the stack is the same
    // at any scroll position.
    int top = Gap;
    for (DeviceTile *tile : std::as_const(m_iotDevList)) {
        if (!tile->listed())
            continue;
        tile->move(DeviceTile::TileLeft, top);
        top += tile->height() + Gap;
    }
    fitContent();
    showTilesInView();
}

void DeviceListView::renumber()
{
    for (int i = 0; i < count(); ++i) {
        m_iotDevList.at(i)->m_index = i;
        m_iotDevList.at(i)->setObjectName(QStringLiteral("IOTDev_%1").arg(i));
    }
    relay();
}

void DeviceListView::fitContent()
{
    int bottom = Gap;
    for (qsizetype i = m_iotDevList.size() - 1; i >= 0; --i) {
        if (m_iotDevList.at(i)->listed()) {
            bottom = m_iotDevList.at(i)->geometry().bottom() + 1 + Gap;
            break;
        }
    }
    m_content->resize(viewport()->width(), bottom);
}

void DeviceListView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Tiles added before the box had its final size keep their full width.
    fitContent();
    showTilesInView();
}

QRect DeviceListView::visibleContent() const
{
    // In content coordinates, with a tile's room more above and below for
    // smooth scrolling.
    return QRect(0, verticalScrollBar()->value() - DeviceTile::ExpandedHeight, viewport()->width(),
                 viewport()->height() + 2 * DeviceTile::ExpandedHeight);
}

void DeviceListView::showTilesInView()
{
    const QRect visible = visibleContent();
    // A tile that holds the keyboard stays, or the focus would jump away.
    const QWidget *focus = QApplication::focusWidget();
    for (DeviceTile *tile : std::as_const(m_iotDevList)) {
        const bool show = tile->listed()
                          && (tile->geometry().intersects(visible)
                              || (focus && (focus == tile || tile->isAncestorOf(focus))));
        if (show && !tile->controlsMade())
            tile->ensureControls();
        if (tile->isHidden() == show)
            tile->setVisible(show);
    }
}

void DeviceListView::wheelEvent(QWheelEvent *event)
{
    verticalScrollBar()->triggerAction(event->angleDelta().y() < 0 ? QAbstractSlider::SliderSingleStepAdd
                                                                   : QAbstractSlider::SliderSingleStepSub);
    event->accept();
}
