#include "DeviceEngine.h"

#include "SocketFactory.h"

DeviceEngine::DeviceEngine(SocketFactory &sockets, QObject *parent)
    : QObject(parent),
      m_devices(std::make_unique<DeviceList>()),
      m_udpLink(std::make_unique<DeviceUdpLink>(sockets.createUdpEndpoint())),
      m_discovery(std::make_unique<Discovery>(*m_udpLink)),
      // Made right after the search: a search empties the list before
      // anyone else hears of it.
      m_updater(std::make_unique<DeviceListUpdater>(*m_discovery, *m_devices)),
      m_config(std::make_unique<DeviceConfig>(*m_udpLink)),
      // The I/O link asks for its socket first, the upgrade second.
      m_ioSession(std::make_unique<IoSession>(sockets.createClientSocket())),
      m_upload(std::make_unique<WebUpload>(sockets.createClientSocket()))
{
}

// Members go in reverse order: the users of the UDP link before the link.
DeviceEngine::~DeviceEngine() = default;
