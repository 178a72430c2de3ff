#pragma once
// What assistive technology makes of a device tile: an item of the device
// list that can be selected, pressed (to connect) and asked for its menu.

#include <QAccessibleWidget>

class DeviceTile;

class TileAccessible : public QAccessibleWidget
{
public:
    explicit TileAccessible(DeviceTile *tile);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    // Makes Qt hand out this interface for tiles; once per program.
    static void install();

private:
    DeviceTile *tile() const;
};
