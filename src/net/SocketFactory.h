#pragma once
// Where the engine gets its sockets: the program hands in the Qt ones, tests
// hand in fakes that record what goes out and inject what comes in.

#include "ClientSocket.h"
#include "UdpEndpoint.h"

#include <memory>

class SocketFactory
{
public:
    virtual ~SocketFactory() = default;

    virtual std::unique_ptr<UdpEndpoint> CreateUdpEndpoint() = 0;
    virtual std::unique_ptr<ClientSocket> CreateClientSocket() = 0;
};
