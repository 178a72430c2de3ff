#include "devices/TileAccessible.h"

#include "devices/untIOTDevList.h"

namespace {

QAccessibleInterface *tileInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String("TKivo_IOTDev") && object && object->isWidgetType())
        return new TileAccessible(static_cast<TKivo_IOTDev *>(object));
    return nullptr;
}

} // namespace

TileAccessible::TileAccessible(TKivo_IOTDev *tile) : QAccessibleWidget(tile, QAccessible::ListItem)
{
}

TKivo_IOTDev *TileAccessible::tile() const
{
    return static_cast<TKivo_IOTDev *>(widget());
}

QAccessible::State TileAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = true;
    state.selected = tile()->ClickState();
    state.expandable = true;
    state.expanded = !tile()->SmallState();
    state.collapsed = tile()->SmallState();
    return state;
}

QStringList TileAccessible::actionNames() const
{
    return {pressAction(), showMenuAction()};
}

void TileAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction())
        tile()->Press();
    else if (actionName == showMenuAction())
        tile()->ShowMenu();
}

void TileAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(tileInterface);
        return true;
    }();
    Q_UNUSED(installed);
}
