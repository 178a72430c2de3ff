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

    // The filter follows the model before the view does, so a new row
    // already knows whether it is shown.
    m_filter.setSourceModel(&m_model);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { addRows(first, last); });
    connect(&m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { updateRows(from.row(), to.row()); });
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { removeRows(first, last); });
    connect(&m_model, &QAbstractItemModel::modelReset, this, &DeviceListView::removeAllRows);
    connect(&m_selection, &QItemSelectionModel::selectionChanged, this, &DeviceListView::showSelection);
    addRows(0, m_model.rowCount() - 1);
}

DeviceListView::~DeviceListView()
{
    // The tiles are children of the content widget and go with it, after
    // this part of the view: the scroll bar must not call it meanwhile.
    disconnect(verticalScrollBar(), nullptr, this, nullptr);
    m_rows.clear();
}

void DeviceListView::setPictures(const TilePictures &pictures)
{
    m_pictures = pictures;
    for (DeviceTile *tile : tiles())
        tile->setPictures(&m_pictures);
}

void DeviceListView::addRows(int first, int last)
{
    if (last < first)
        return;
    // Entries are only ever appended.
    Q_ASSERT(first == count());
    m_rows.reserve(last + 1);
    for (int row = first; row <= last; ++row)
        m_rows.append(Row{nullptr, m_filter.acceptsSourceRow(row), 0});
    relayFrom(first);
    fitContent();
    // The rows before keep their places: only new ones can come into view.
    const QRect visible = visibleContent();
    for (int row = first; row <= last; ++row) {
        const Row &added = m_rows.at(row);
        if (!added.listed)
            continue;
        if (added.top > visible.bottom())
            break;
        if (rowRect(row).intersects(visible)) {
            DeviceTile *tile = makeTile(row);
            tile->ensureControls();
            tile->setVisible(true);
        }
    }
}

void DeviceListView::updateRows(int first, int last)
{
    bool shownChanged = false;
    for (int row = first; row <= last; ++row) {
        if (row < 0 || row >= count())
            continue;
        if (DeviceTile *tile = madeTile(row)) {
            tile->showRecord(m_model.record(row));
            tile->showAddressMarks(m_model.marksOf(row), m_model.conflictsWith(row));
        }
        // A new name or address can take a row into the filter or out.
        shownChanged = applyFilter(row) || shownChanged;
    }
    if (shownChanged)
        relay();
}

void DeviceListView::removeRows(int first, int last)
{
    for (int row = std::min(last, count() - 1); row >= std::max(first, 0); --row) {
        if (DeviceTile *tile = m_rows.takeAt(row).tile) {
            // The click that asked for the delete may still be on this tile's stack.
            tile->hide();
            tile->deleteLater();
        }
    }
    renumber();
}

void DeviceListView::removeAllRows()
{
    const QList<Row> rows = std::exchange(m_rows, {});
    for (const Row &row : rows) {
        // Deferred: the clear may run inside a handler of one of these tiles.
        if (row.tile) {
            row.tile->hide();
            row.tile->deleteLater();
        }
    }
    fitContent();
}

DeviceTile *DeviceListView::madeTile(int row) const
{
    return row >= 0 && row < count() ? m_rows.at(row).tile : nullptr;
}

DeviceTile *DeviceListView::tileAt(int row)
{
    if (row < 0 || row >= count())
        return nullptr;
    return m_rows.at(row).tile ? m_rows.at(row).tile : makeTile(row);
}

QList<DeviceTile *> DeviceListView::tiles() const
{
    QList<DeviceTile *> made;
    for (const Row &row : m_rows)
        if (row.tile)
            made << row.tile;
    return made;
}

DeviceTile *DeviceListView::makeTile(int row)
{
    // A new widget joins the end of the window's focus chain, behind the
    // controls of every tile made before it, and setTabOrder walks back
    // from it over every widget that takes no focus: a focusable marker
    // made just before the tile ends that walk at its first step.
    QWidget marker(m_content);
    marker.setFocusPolicy(Qt::TabFocus);
    // Its controls are made once it is shown.
    auto *tile = new DeviceTile(m_content, true, &m_labelSizes);
    tile->setPictures(&m_pictures);
    tile->setRow(row);
    tile->setObjectName(QStringLiteral("IOTDev_%1").arg(row));
    if (m_model.devices().isValidIndex(row)) {
        tile->showRecord(m_model.record(row));
        tile->showAddressMarks(m_model.marksOf(row), m_model.conflictsWith(row));
    }
    if (m_selection.isRowSelected(row))
        tile->setSelected(true);
    tile->move(DeviceTile::TileLeft, m_rows.at(row).top);
    connect(tile, &DeviceTile::actionRequested, this, &DeviceListView::triggerAction);
    connect(tile, &DeviceTile::menuRequested, this, &DeviceListView::showTileMenu);
    connect(tile, &DeviceTile::selectionChangeRequested, this, &DeviceListView::changeSelection);
    // Hidden on purpose, so that showing the window does not show it.
    tile->setVisible(false);
    m_rows[row].tile = tile;
    placeInFocusChain(row);
    return tile;
}

void DeviceListView::placeInFocusChain(int row)
{
    // A new tile joins the end of the window's focus chain; only it moves,
    // after the tile before it, so a flood of new devices costs no more
    // than one step each. The tile leads Tab through its own links.
    QWidget *before = m_tabOrderAnchor;
    for (int r = row - 1; r >= 0; --r) {
        if (m_rows.at(r).tile) {
            before = m_rows.at(r).tile;
            break;
        }
    }
    if (before)
        setTabOrder(before, m_rows.at(row).tile);
}

int DeviceListView::rowHeight(int row) const
{
    // A row without its tile was never folded.
    const DeviceTile *tile = m_rows.at(row).tile;
    return tile ? tile->height() : DeviceTile::ExpandedHeight;
}

QRect DeviceListView::rowRect(int row) const
{
    return QRect(DeviceTile::TileLeft, m_rows.at(row).top, DeviceTile::TileWidth, rowHeight(row));
}

int DeviceListView::shownCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &row) { return row.listed; }));
}

int DeviceListView::shownWidgetCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(),
                             [](const Row &row) { return row.tile && !row.tile->isHidden(); }));
}

void DeviceListView::triggerAction(int row, DeviceTile::Action action)
{
    DeviceTile *const acting = madeTile(row);
    const QWidget *focus = QApplication::focusWidget();
    const bool focusOnTile = acting && focus && (focus == acting || acting->isAncestorOf(focus));
    setFocus();
    emit actionRequested(row, action);
    // The handler may have cleared or shrunk the list.
    if (focusOnTile && madeTile(row) != acting) {
        // Its tile is gone: the keyboard goes on with the next one.
        int next = nextShownTile(row - 1, 1);
        if (next < 0)
            next = nextShownTile(row, -1);
        focusTile(next);
        return;
    }
    if (row < 0 || row >= count())
        return;
    switch (action) {
    case DeviceTile::Action::Connect:
    case DeviceTile::Action::Refresh:
        selectRow(row);
        if (DeviceTile *tile = madeTile(row); tile && tile->isFolded()) {
            tile->setFolded(false);
            relay();
        }
        break;
    case DeviceTile::Action::Fold: {
        DeviceTile *tile = tileAt(row);
        tile->setFolded(!tile->isFolded());
        relay();
        break;
    }
    case DeviceTile::Action::OpenWebsite:
    case DeviceTile::Action::Restart:
    case DeviceTile::Action::Delete:
        break;
    }
}

void DeviceListView::selectRow(int row)
{
    m_currentIndex = row;
    m_anchorIndex = row;
    m_selection.setCurrentIndex(m_model.index(row), QItemSelectionModel::ClearAndSelect);
}

void DeviceListView::selectRange(int row)
{
    // From the anchor (the last tile chosen alone or by Ctrl) to row, the
    // tiles the filter shows; the anchor stays for the next Shift step.
    const int anchor = m_anchorIndex >= 0 && m_anchorIndex < count() ? m_anchorIndex : row;
    QItemSelection range;
    for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r)
        if (isListed(r))
            range.select(m_model.index(r), m_model.index(r));
    m_currentIndex = row;
    m_anchorIndex = anchor;
    m_selection.select(range, QItemSelectionModel::ClearAndSelect);
    m_selection.setCurrentIndex(m_model.index(row), QItemSelectionModel::NoUpdate);
}

void DeviceListView::changeSelection(int row, Qt::KeyboardModifiers modifiers)
{
    if (row < 0 || row >= count())
        return;
    if (modifiers & Qt::ShiftModifier) {
        selectRange(row);
    } else {
        m_currentIndex = row;
        m_anchorIndex = row;
        m_selection.setCurrentIndex(m_model.index(row), QItemSelectionModel::Toggle);
    }
    giveFocus(tileAt(row), Qt::MouseFocusReason);
}

void DeviceListView::giveFocus(DeviceTile *tile, Qt::FocusReason reason)
{
    tile->ensureControls();
    tile->show();
    tile->setFocus(reason);
    showTilesInView();
}

void DeviceListView::selectAllShown()
{
    QItemSelection all;
    for (int row = 0; row < count(); ++row)
        if (m_rows.at(row).listed)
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
        if (isListed(index.row()) && index.row() < listed)
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    QList<quint64> ids;
    for (int row : rows)
        ids << m_model.record(row).id;
    return ids;
}

void DeviceListView::showSelection(const QItemSelection &selected, const QItemSelection &deselected)
{
    // A tile made later reads the selection when it is made.
    for (const QModelIndex &index : deselected.indexes())
        if (DeviceTile *tile = madeTile(index.row()); tile && tile->isSelected())
            tile->setSelected(false);
    for (const QModelIndex &index : selected.indexes())
        if (DeviceTile *tile = madeTile(index.row()))
            tile->setSelected(true);
}

bool DeviceListView::applyFilter(int row)
{
    if (row < 0 || row >= count())
        return false;
    const bool listed = m_filter.acceptsSourceRow(row);
    if (m_rows.at(row).listed == listed)
        return false;
    m_rows[row].listed = listed;
    return true;
}

void DeviceListView::setFilterText(const QString &text)
{
    m_filter.setFilterText(text);
    bool shownChanged = false;
    for (int row = 0; row < count(); ++row)
        shownChanged = applyFilter(row) || shownChanged;
    if (shownChanged)
        relay();
}

int DeviceListView::nextShownTile(int row, int step) const
{
    for (int i = row + step; i >= 0 && i < count(); i += step)
        if (m_rows.at(i).listed)
            return i;
    return -1;
}

int DeviceListView::pageFrom(int row, int direction) const
{
    // The last shown tile no further than a view's height away.
    int to = nextShownTile(row, direction);
    if (to < 0)
        return -1;
    const int start = m_rows.at(row >= 0 && row < count() ? row : to).top;
    for (int next = nextShownTile(to, direction); next >= 0; next = nextShownTile(next, direction)) {
        if (std::abs(m_rows.at(next).top - start) >= viewport()->height())
            break;
        to = next;
    }
    return to;
}

int DeviceListView::focusedTileIndex() const
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto *tile = qobject_cast<DeviceTile *>(w); tile && madeTile(tile->row()) == tile)
            return tile->row();
        if (w == this)
            break;
    }
    return isListed(m_currentIndex) && m_selection.isRowSelected(m_currentIndex) ? m_currentIndex : -1;
}

void DeviceListView::focusTile(int row)
{
    if (!isListed(row))
        return;
    DeviceTile *tile = tileAt(row);
    selectRow(row);
    ensureWidgetVisible(tile, 0, Gap);
    giveFocus(tile, Qt::OtherFocusReason);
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
        if (DeviceTile *tile = tileAt(from); tile && tile->isFolded() == (event->key() == Qt::Key_Right)) {
            tile->setFolded(event->key() == Qt::Key_Left);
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
        if (isListed(to)) {
            DeviceTile *tile = tileAt(to);
            selectRange(to);
            ensureWidgetVisible(tile, 0, Gap);
            giveFocus(tile, Qt::OtherFocusReason);
        }
    } else {
        focusTile(to);
    }
    event->accept();
}

void DeviceListView::showTileMenu(int row, const QPoint &globalPos)
{
    if (!m_model.devices().isValidIndex(row))
        return;
    const DeviceRecord &device = m_model.record(row);
    // The list may change while the menu is open: the device is found again by its id.
    const quint64 id = device.id;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnu_Device"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [this, menu, id](const char *key, DeviceTile::Action action, bool enabled) {
        QAction *entry = menu->addAction(langText(key));
        entry->setEnabled(enabled);
        entry->setData(QVariant::fromValue(action));
        connect(entry, &QAction::triggered, this, [this, id, action] {
            const DeviceList &list = m_model.devices();
            if (const int at = list.indexOfId(id); at >= 0)
                triggerAction(at, action);
            // Chosen from its menu, the tile keeps the keyboard.
            if (DeviceTile *tile = madeTile(list.indexOfId(id)); tile && tile->isVisible())
                tile->setFocus(Qt::PopupFocusReason);
        });
    };
    add("lang_Menu_DevConnect", DeviceTile::Action::Connect, true);
    add("lang_Lbl_DevWebsite", DeviceTile::Action::OpenWebsite, true);
    add("lang_Lbl_DevRefresh", DeviceTile::Action::Refresh, true);
    add("lang_Lbl_DevRestart", DeviceTile::Action::Restart, !device.remote);
    // The selection when the tile is part of it, else the tile alone.
    QList<quint64> batch = selectedIds();
    if (!batch.contains(id))
        batch = {id};
    QAction *apply = menu->addAction(langText("lang_Menu_BatchSettings"));
    apply->setObjectName(QStringLiteral("mi_TileBatchSettings"));
    connect(apply, &QAction::triggered, this, [this, batch] { emit batchSettingsRequested(batch); });
    menu->addSeparator();
    add("lang_Lbl_DevDevDel", DeviceTile::Action::Delete, true);
    menu->popup(globalPos);
}

void DeviceListView::relayFrom(int first)
{
    // Tops live in content coordinates, so the stack is the same at any
    // scroll position.
    int top = Gap;
    for (int row = first - 1; row >= 0; --row) {
        if (m_rows.at(row).listed) {
            top = m_rows.at(row).top + rowHeight(row) + Gap;
            break;
        }
    }
    for (int row = first; row < count(); ++row) {
        Row &laid = m_rows[row];
        if (!laid.listed)
            continue;
        laid.top = top;
        if (laid.tile)
            laid.tile->move(DeviceTile::TileLeft, top);
        top += rowHeight(row) + Gap;
    }
}

void DeviceListView::relay()
{
    relayFrom(0);
    fitContent();
    showTilesInView();
}

void DeviceListView::renumber()
{
    for (int row = 0; row < count(); ++row) {
        if (DeviceTile *tile = m_rows.at(row).tile; tile && tile->row() != row) {
            tile->setRow(row);
            tile->setObjectName(QStringLiteral("IOTDev_%1").arg(row));
        }
    }
    relay();
}

void DeviceListView::fitContent()
{
    int bottom = Gap;
    for (int row = count() - 1; row >= 0; --row) {
        if (m_rows.at(row).listed) {
            bottom = m_rows.at(row).top + rowHeight(row) + Gap;
            break;
        }
    }
    m_content->resize(viewport()->width(), bottom);
}

void DeviceListView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Rows added before the box had its final size keep their full width.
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
    for (int row = 0; row < count(); ++row) {
        const Row &at = m_rows.at(row);
        DeviceTile *tile = at.tile;
        const bool show = at.listed && (rowRect(row).intersects(visible)
                                        || (tile && focus && (focus == tile || tile->isAncestorOf(focus))));
        if (show && !tile)
            tile = makeTile(row);
        if (!tile)
            continue;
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
