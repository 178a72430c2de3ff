#pragma once
// Keeps the device list in step with what the LAN reports: a search starts
// it afresh, a parameter record adds or updates the device at its address (a
// second MAC on one address is a device of its own), a
// refused login marks that device, and a module of the other family that
// answers the keyword becomes a remote entry. Each entry made or updated
// from a datagram keeps the interface it came in on.

#include "protocol/DeviceParamRecord.h"

#include <QObject>
#include <QString>

#include <optional>

class DeviceList;
class Discovery;

class DeviceListUpdater : public QObject
{
    Q_OBJECT
public:
    DeviceListUpdater(Discovery &search, DeviceList &devices, QObject *parent = nullptr);

signals:
    // After a record or a whole module reply: how many devices are listed.
    void onlineCountReported(int count);
    // The device at index took a record (created or updated).
    void recordApplied(int index, const DeviceParamRecord &record);
    // The device at index refused the credentials and is no longer logged
    // in; whoever holds a link to it closes it now, then it is marked.
    void loginRefused(int index);

private:
    void onRecord(const QString &peer, const DeviceParamRecord &record, const Bytes6 &announcedMac,
                  const QString &interfaceName);
    void onPasswordRejected(const QString &peer, const std::optional<Bytes6> &announcedMac,
                            const QString &interfaceName);
    void onModule(const QString &peer, const std::optional<QString> &name, const std::optional<Bytes6> &mac,
                  const QString &interfaceName);

    DeviceList &m_devices;
};
