#pragma once
// Where the engine gets its sockets: the program hands in the Qt ones, tests
// hand in fakes that record what goes out and inject what comes in.

#include "BroadcastTargets.h"
#include "ClientSocket.h"
#include "UdpEndpoint.h"

#include <memory>

class SocketFactory
{
public:
    virtual ~SocketFactory() = default;

    virtual std::unique_ptr<UdpEndpoint> createUdpEndpoint() = 0;
    virtual std::unique_ptr<ClientSocket> createClientSocket() = 0;
    // This computer's network interfaces with their addresses and netmasks,
    // read when asked. None by default: nothing is then known about subnets.
    virtual QList<NetInterface> localInterfaces() { return {}; }
};
