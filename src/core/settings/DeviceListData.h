#pragma once
// The device list as read from program.ini: the entries loaded, and those
// that could not be.

#include "settings/DeviceListEntry.h"

#include <QList>
#include <QString>

// An entry of the saved list that could not be loaded, and why.
struct DeviceListProblem
{
    QString section;
    QString reason;
};

struct DeviceListData
{
    QList<DeviceListEntry> entries;
    // Entries left out (a bad MAC); every other entry is still loaded.
    QList<DeviceListProblem> skipped;
    // Count as stored, when more than the list may hold.
    int droppedBeyondLimit = 0;
};
