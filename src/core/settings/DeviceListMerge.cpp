#include "settings/DeviceListMerge.h"

namespace {

bool hasMac(const TDevListEntry &e)
{
    return e.MACRead && MACIsSet(e.MAC);
}

} // namespace

bool DeviceListMerge::sameDevice(const TDevListEntry &a, const TDevListEntry &b)
{
    if (hasMac(a) && hasMac(b))
        return a.MAC == b.MAC;
    return !a.IP.isEmpty() && a.IP == b.IP;
}

bool DeviceListMerge::sameFields(const TDevListEntry &a, const TDevListEntry &b)
{
    return a.IsRemote == b.IsRemote && a.IP == b.IP && a.Name == b.Name && hasMac(a) == hasMac(b)
           && (!hasMac(a) || a.MAC == b.MAC);
}

DeviceListMerge::Result DeviceListMerge::merge(const QList<TDevListEntry> &current,
                                               const QList<TDevListEntry> &imported, int capacity)
{
    Result r;
    r.entries = current;
    for (int i = 0; i < imported.size(); ++i) {
        const TDevListEntry &in = imported.at(i);
        Change change;
        change.importIndex = i;
        // A MAC match comes before an address match: a device that moved to
        // another address is still the same device.
        int match = -1;
        for (int k = 0; k < r.entries.size() && match < 0; ++k) {
            if (hasMac(in) && hasMac(r.entries.at(k)) && in.MAC == r.entries.at(k).MAC)
                match = k;
        }
        for (int k = 0; k < r.entries.size() && match < 0; ++k) {
            if (sameDevice(in, r.entries.at(k)))
                match = k;
        }
        if (match >= 0) {
            change.listIndex = match;
            TDevListEntry &target = r.entries[match];
            if (sameFields(target, in)) {
                change.outcome = Outcome::Skipped;
                ++r.skipped;
            } else {
                // A MAC the file does not know is kept: the list learnt it.
                const TDevListEntry old = target;
                target = in;
                if (!hasMac(in) && hasMac(old)) {
                    target.MAC = old.MAC;
                    target.MACRead = true;
                }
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
            change.outcome = Outcome::SkippedFull;
            ++r.skipped;
            ++r.skippedFull;
        }
        r.changes << change;
    }
    return r;
}
