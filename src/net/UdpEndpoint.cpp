#include "UdpEndpoint.h"

#include "BroadcastTargets.h"

void UdpEndpoint::Deliver(const QByteArray &bytes, const QHostAddress &peer, quint16 peerPort,
                          const QString &interfaceName)
{
    if (!InterfaceSelected(FInterfaces, interfaceName))
        return;
    emit Datagram(bytes, peer, peerPort, interfaceName);
}
