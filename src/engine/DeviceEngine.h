#pragma once
// The engine objects one front end drives, made from one socket factory and
// tied together: the device list and what keeps it current, the UDP link
// with the search and the configuration frames, the I/O link and the web
// upgrade, each with a connection of its own.

#include "DeviceConfig.h"
#include "DeviceList.h"
#include "DeviceListUpdater.h"
#include "DeviceUdpLink.h"
#include "Discovery.h"
#include "IoSession.h"
#include "WebUpload.h"

#include <QObject>

#include <memory>

class SocketFactory;

class DeviceEngine : public QObject
{
    Q_OBJECT
public:
    explicit DeviceEngine(SocketFactory &sockets, QObject *parent = nullptr);
    ~DeviceEngine() override;

    DeviceList &devices() { return *m_devices; }
    DeviceUdpLink &udpLink() { return *m_udpLink; }
    Discovery &discovery() { return *m_discovery; }
    DeviceListUpdater &updater() { return *m_updater; }
    DeviceConfig &config() { return *m_config; }
    IoSession &ioSession() { return *m_ioSession; }
    WebUpload &upload() { return *m_upload; }

private:
    std::unique_ptr<DeviceList> m_devices;
    std::unique_ptr<DeviceUdpLink> m_udpLink;
    std::unique_ptr<Discovery> m_discovery;
    std::unique_ptr<DeviceListUpdater> m_updater;
    std::unique_ptr<DeviceConfig> m_config;
    std::unique_ptr<IoSession> m_ioSession;
    std::unique_ptr<WebUpload> m_upload;
};
