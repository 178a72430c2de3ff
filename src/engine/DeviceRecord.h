#pragma once
// One device the tool knows: found on the LAN (known by its MAC) or added by
// address (remote). Each field stays unset until something told it, so a
// view can tell "not known" from an empty text.

#include "protocol/DeviceParamRecord.h"

#include <QString>

#include <optional>

struct DeviceRecord
{
    // The state of the I/O link as far as it concerns this device.
    enum class Link { Disconnected = 0, Connecting = 1, Connected = 2, LoginFailed = 3 };

    // Given by the list; tells entries apart while indexes move.
    quint64 id = 0;
    bool remote = false;
    std::optional<QString> address;
    // The full name; a view may shorten it.
    std::optional<QString> name;
    std::optional<Bytes6> mac;
    // The network interface of this computer it last answered on (LAN).
    std::optional<QString> interfaceName;
    // The last parameter record the device sent.
    std::optional<DeviceParamRecord> parameters;
    // The credentials for its frames, and whether the device took them.
    LogRecord login;
    Link link = Link::Disconnected;

    QString addressText() const { return address.value_or(QString()); }
    QString nameText() const { return name.value_or(QString()); }
    // Six zero bytes while no MAC is known.
    Bytes6 macOrZero() const { return mac.value_or(Bytes6{}); }

    // A parameter record from the device at address: it takes the record's
    // name, the address, and the announced MAC unless that is all zero.
    void applyParameters(const DeviceParamRecord &record, const QString &fromAddress, const Bytes6 &announcedMac);
};
