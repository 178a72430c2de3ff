#include "DeviceEngine.h"

#include "SocketFactory.h"

DeviceEngine::DeviceEngine(SocketFactory &sockets, QObject *parent)
    : QObject(parent),
      FDevices(std::make_unique<DeviceList>()),
      FUdpLink(std::make_unique<DeviceUdpLink>(sockets.CreateUdpEndpoint())),
      FDiscovery(std::make_unique<Discovery>(*FUdpLink)),
      // Made right after the search: a search empties the list before
      // anyone else hears of it.
      FUpdater(std::make_unique<DeviceListUpdater>(*FDiscovery, *FDevices)),
      FConfig(std::make_unique<DeviceConfig>(*FUdpLink)),
      // The I/O link asks for its socket first, the upgrade second.
      FIoSession(std::make_unique<IoSession>(sockets.CreateClientSocket())),
      FUpload(std::make_unique<WebUpload>(sockets.CreateClientSocket()))
{
}

// Members go in reverse order: the users of the UDP link before the link.
DeviceEngine::~DeviceEngine() = default;
