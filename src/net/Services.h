#pragma once
// The seams between the windows and the platform: the main window takes its
// UDP endpoint and client socket from here, every window its shell and
// dialogs. The program uses QtServices; tests hand in fakes.

#include "net/ClientSocket.h"
#include "net/Dialogs.h"
#include "net/Shell.h"
#include "net/UdpEndpoint.h"

#include <memory>

class Services
{
public:
    virtual ~Services() = default;

    virtual std::unique_ptr<UdpEndpoint> CreateUdpEndpoint() = 0;
    virtual std::unique_ptr<ClientSocket> CreateClientSocket() = 0;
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
    Shell &GetShell() override;
    Dialogs &GetDialogs() override;

private:
    std::unique_ptr<Shell> FShell;
    std::unique_ptr<Dialogs> FDialogs;
};
