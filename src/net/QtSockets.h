#pragma once
// The sockets of the program: UDP bindings and the non-blocking TCP client
// on Qt Network.

#include "SocketFactory.h"

class QtSocketFactory : public SocketFactory
{
public:
    std::unique_ptr<UdpEndpoint> CreateUdpEndpoint() override;
    std::unique_ptr<ClientSocket> CreateClientSocket() override;
    QList<NetInterface> LocalInterfaces() override { return SystemInterfaces(); }
};
