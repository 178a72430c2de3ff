#pragma once
// The sockets of the program: UDP bindings and the non-blocking TCP client
// on Qt Network.

#include "SocketFactory.h"

class QtSocketFactory : public SocketFactory
{
public:
    std::unique_ptr<UdpEndpoint> createUdpEndpoint() override;
    std::unique_ptr<ClientSocket> createClientSocket() override;
    QList<NetInterface> localInterfaces() override { return systemInterfaces(); }
};
