#pragma once
// An imported device list merged into the current one. A device matches
// by MAC when both have one, else by address; a match whose fields differ
// is updated in place, an identical one is skipped, anything else is added
// at the end while the list has room (the rest is skipped as well). The
// current entries keep their places, so a view can apply the changes one
// by one.

#include "settings/DeviceListEntry.h"

#include <QList>

class DeviceListMerge
{
public:
    enum class Outcome { Added, Updated, Skipped, SkippedFull };

    // What became of one imported entry.
    struct Change
    {
        Outcome outcome = Outcome::Skipped;
        int importIndex = -1; // in the imported list
        int listIndex = -1;   // in the merged list (-1 for SkippedFull)
    };

    struct Result
    {
        QList<DeviceListEntry> entries; // the merged list
        QList<Change> changes;        // one per imported entry, in file order
        int added = 0;
        int updated = 0;
        int skipped = 0;     // identical ones and those beyond capacity
        int skippedFull = 0; // of those, beyond capacity
    };

    static Result merge(const QList<DeviceListEntry> &current, const QList<DeviceListEntry> &imported,
                        int capacity = MaxDevListCount);

    // Both name the same device.
    static bool sameDevice(const DeviceListEntry &a, const DeviceListEntry &b);
    // Every field the list keeps is the same.
    static bool sameFields(const DeviceListEntry &a, const DeviceListEntry &b);
};
