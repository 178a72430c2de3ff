#pragma once
// The DEVICE argument of tarvexctl: a MAC address in any of the usual
// spellings (D8:B0:4C:00:00:01, d8-b0-4c-00-00-01, d8b0.4c00.0001,
// d8b04c000001) or an IPv4 address in dotted form.

#include "protocol/Conversions.h"

#include <QString>

#include <optional>

struct DeviceTarget
{
    std::optional<Bytes6> mac;
    QString address; // set when no MAC was given
    QString text;    // as the user wrote it

    bool isMac() const { return mac.has_value(); }

    static std::optional<DeviceTarget> parse(const QString &text);
};

// Six bytes from a MAC text in one of the spellings above; nothing otherwise.
std::optional<Bytes6> parseMacSpelling(const QString &text);
// The colon spelling, D8:B0:4C:00:00:01, for output.
QString macText(const Bytes6 &mac);
// True for exactly four decimal parts of 0..255 (no leading zeros).
bool isDottedIPv4(const QString &text);
