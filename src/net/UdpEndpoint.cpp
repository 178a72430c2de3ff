/*
 * Emits a received datagram only when interfaceSelected accepts its interface; otherwise drops it
 * without telling the caller.
 */
#include "UdpEndpoint.h"

#include "BroadcastTargets.h"

void UdpEndpoint::deliver(const QByteArray &bytes, const QHostAddress &peer, quint16 peerPort,
                          const QString &interfaceName)
{
    if (!interfaceSelected(m_interfaces, interfaceName))
        return;
    emit datagram(bytes, peer, peerPort, interfaceName);
}
