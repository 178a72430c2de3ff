#pragma once
// One saved device tile of program.ini's device list.

#include "protocol/Conversions.h"

#include <QString>

struct DeviceListEntry
{
    bool isRemote = false;
    QString ip = QStringLiteral("192.168.0.66");
    QString name;
    Bytes6 mac{};
    // The stored text was not the all-zero text and was converted: only then
    // does the tile take the MAC (a zero MAC keeps the tile's own caption).
    bool macRead = false;
};

// Entries beyond this are not read and not listed: a mistyped Count must not
// stall the start, and the LAN must not grow the list without end.
constexpr int MaxDevListCount = 1000;
