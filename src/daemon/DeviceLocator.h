#pragma once
// Finds the controllers on the LAN for the bridge: the engine's search gives
// each announcing controller's MAC and address, and its read loop (or a read
// of one device with its own credentials) the parameter record with name and
// version. MACs are 12 lower-case hex digits.

#include "protocol/DeviceParamRecord.h"

#include <QObject>
#include <QString>

#include <memory>

class DeviceConfig;
class DeviceUdpLink;
class Discovery;
class UdpEndpoint;

class DeviceLocator : public QObject
{
    Q_OBJECT
public:
    explicit DeviceLocator(std::unique_ptr<UdpEndpoint> endpoint, QObject *parent = nullptr);
    ~DeviceLocator() override;

    bool open(QString *error);
    // The credentials of the search's own record reads.
    void setDefaultLogin(const LogRecord &login);
    // False when the search frame could not leave (error says why).
    bool search(QString *error);
    bool isSearching() const;
    // Asks one device for its record with these credentials.
    bool readRecord(const QString &mac, const LogRecord &login);

    static QString macHex(const Bytes6 &mac);

signals:
    void found(const QString &mac, const QString &address);
    void recordRead(const QString &mac, const QString &address, const DeviceParamRecord &record);
    void passwordRejected(const QString &address);
    void searchFinished();
    void bytesSent(const QByteArray &bytes, const QString &peer);

private:
    std::unique_ptr<DeviceUdpLink> m_link;
    std::unique_ptr<Discovery> m_discovery;
    std::unique_ptr<DeviceConfig> m_config;
};
