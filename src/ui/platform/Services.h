#pragma once
// The seams between the windows and the platform: the engine objects take
// their sockets from here, every window its shell and dialogs. The program
// uses QtServices; tests hand in fakes.

#include "QtSockets.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"

#include <memory>

class Services : public SocketFactory
{
public:
    virtual Shell &GetShell() = 0;
    virtual Dialogs &GetDialogs() = 0;
};

class QtServices : public Services
{
public:
    QtServices();
    ~QtServices() override;

    std::unique_ptr<UdpEndpoint> CreateUdpEndpoint() override;
    std::unique_ptr<ClientSocket> CreateClientSocket() override;
    QList<NetInterface> LocalInterfaces() override { return FSockets.LocalInterfaces(); }
    Shell &GetShell() override;
    Dialogs &GetDialogs() override;

private:
    QtSocketFactory FSockets;
    std::unique_ptr<Shell> FShell;
    std::unique_ptr<Dialogs> FDialogs;
};
