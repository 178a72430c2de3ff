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

    DeviceList &devices() { return *FDevices; }
    DeviceUdpLink &udpLink() { return *FUdpLink; }
    Discovery &discovery() { return *FDiscovery; }
    DeviceListUpdater &updater() { return *FUpdater; }
    DeviceConfig &config() { return *FConfig; }
    IoSession &ioSession() { return *FIoSession; }
    WebUpload &upload() { return *FUpload; }

private:
    std::unique_ptr<DeviceList> FDevices;
    std::unique_ptr<DeviceUdpLink> FUdpLink;
    std::unique_ptr<Discovery> FDiscovery;
    std::unique_ptr<DeviceListUpdater> FUpdater;
    std::unique_ptr<DeviceConfig> FConfig;
    std::unique_ptr<IoSession> FIoSession;
    std::unique_ptr<WebUpload> FUpload;
};
