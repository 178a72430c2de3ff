/*
 * Folds an imported device list into a copy of the current one and records what became of each
 * imported entry. merge() takes the imported entries in order, looks for a partner first by MAC
 * and then through sameDevice(), and lets sameFields() tell a real update from a repeat. The
 * search runs over the growing result, so an entry can also match one that was added earlier in
 * the same import.
 */
#include "settings/DeviceListMerge.h"

namespace {

bool hasMac(const DeviceListEntry &e)
{
    return e.macRead && macIsSet(e.mac);
}

} // namespace

bool DeviceListMerge::sameDevice(const DeviceListEntry &a, const DeviceListEntry &b)
{
    if (hasMac(a) && hasMac(b))
        return a.mac == b.mac;
    // Reached when at least one side lacks a usable MAC. Two empty addresses are no match, or all
    // entries without an address would fall together.
    return !a.ip.isEmpty() && a.ip == b.ip;
}

bool DeviceListMerge::sameFields(const DeviceListEntry &a, const DeviceListEntry &b)
{
    return a.isRemote == b.isRemote && a.ip == b.ip && a.name == b.name && hasMac(a) == hasMac(b)
           && (!hasMac(a) || a.mac == b.mac);
}

DeviceListMerge::Result DeviceListMerge::merge(const QList<DeviceListEntry> &current,
                                               const QList<DeviceListEntry> &imported, int capacity)
{
    Result r;
    r.entries = current;
    for (int i = 0; i < imported.size(); ++i) {
        const DeviceListEntry &in = imported.at(i);
        Change change;
        change.importIndex = i;
        // A MAC match comes before an address match: a device that moved to
        // another address is still the same device.
        int match = -1;
        for (int k = 0; k < r.entries.size() && match < 0; ++k) {
            if (hasMac(in) && hasMac(r.entries.at(k)) && in.mac == r.entries.at(k).mac)
                match = k;
        }
        // Only an address can match here: equal MACs were taken by the pass above, and
        // sameDevice() refuses two MACs that differ.
        for (int k = 0; k < r.entries.size() && match < 0; ++k) {
            if (sameDevice(in, r.entries.at(k)))
                match = k;
        }
        if (match >= 0) {
            change.listIndex = match;
            DeviceListEntry &target = r.entries[match];
            if (sameFields(target, in)) {
                change.outcome = Outcome::Skipped;
                ++r.skipped;
            } else {
                // A MAC the file does not know is kept: the list learnt it.
                const DeviceListEntry old = target;
                target = in;
                if (!hasMac(in) && hasMac(old)) {
                    target.mac = old.mac;
                    target.macRead = true;
                }
                // Compared again because the missing MAC may have been the only difference: an
                // entry imported without its MAC but otherwise equal ends as Skipped, not Updated.
                if (sameFields(target, old)) {
                    change.outcome = Outcome::Skipped;
                    ++r.skipped;
                } else {
                    change.outcome = Outcome::Updated;
                    ++r.updated;
                }
            }
        } else if (r.entries.size() < capacity) {
            r.entries << in;
            change.outcome = Outcome::Added;
            change.listIndex = int(r.entries.size()) - 1;
            ++r.added;
        } else {
            // Capacity limits additions only; a full list still takes updates.
            change.outcome = Outcome::SkippedFull;
            ++r.skipped;
            ++r.skippedFull;
        }
        r.changes << change;
    }
    return r;
}
