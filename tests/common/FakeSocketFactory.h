#pragma once
// A socket factory that hands out the fakes and keeps them at hand, for
// tests of whatever builds the whole engine.

#include "FakeSockets.h"

#include "SocketFactory.h"

#include <memory>

class FakeSocketFactory : public SocketFactory
{
public:
    std::unique_ptr<UdpEndpoint> createUdpEndpoint() override
    {
        auto endpoint = std::make_unique<FakeUdpEndpoint>();
        Udp = endpoint.get();
        return endpoint;
    }
    std::unique_ptr<ClientSocket> createClientSocket() override
    {
        auto socket = std::make_unique<FakeClientSocket>();
        Tcp << socket.get();
        return socket;
    }
    QList<NetInterface> localInterfaces() override { return Interfaces; }
    FakeUdpEndpoint *Udp = nullptr;
    QList<FakeClientSocket *> Tcp;
    // What localInterfaces gives: none unless a test sets some.
    QList<NetInterface> Interfaces;
};
