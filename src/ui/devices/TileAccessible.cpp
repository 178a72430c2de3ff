/*
 * Presents a device tile to assistive technology as a list item. Once install has registered the
 * factory, Qt passes it class names and objects to wrap. State is read from the tile at each
 * query, and actions end in the tile's own signals.
 */
#include "devices/TileAccessible.h"

#include "devices/DeviceTile.h"

namespace {

QAccessibleInterface *tileInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String("DeviceTile") && object && object->isWidgetType())
        return new TileAccessible(static_cast<DeviceTile *>(object));
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

} // namespace

TileAccessible::TileAccessible(DeviceTile *tile) : QAccessibleWidget(tile, QAccessible::ListItem)
{
}

DeviceTile *TileAccessible::tile() const
{
    return static_cast<DeviceTile *>(widget());
}

QAccessible::State TileAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = true;
    state.selected = tile()->isSelected();
    state.expandable = true;
    state.expanded = !tile()->isFolded();
    // Always the opposite of expanded: a folded tile reports collapsed true, expanded false.
    state.collapsed = tile()->isFolded();
    return state;
}

QStringList TileAccessible::actionNames() const
{
    return {pressAction(), showMenuAction()};
}

void TileAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction())
        tile()->press();
    else if (actionName == showMenuAction())
        tile()->showMenu();
}

void TileAccessible::install()
{
    // The initialiser runs on the first call only, so further list boxes can call this too.
    static const bool installed = [] {
        QAccessible::installFactory(tileInterface);
        return true;
    }();
    Q_UNUSED(installed);
}
