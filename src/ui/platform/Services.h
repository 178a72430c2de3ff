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
    virtual Shell &getShell() = 0;
    virtual Dialogs &getDialogs() = 0;
};

class QtServices : public Services
{
public:
    QtServices();
    ~QtServices() override;

    std::unique_ptr<UdpEndpoint> createUdpEndpoint() override;
    std::unique_ptr<ClientSocket> createClientSocket() override;
    QList<NetInterface> localInterfaces() override { return m_sockets.localInterfaces(); }
    Shell &getShell() override;
    Dialogs &getDialogs() override;

private:
    QtSocketFactory m_sockets;
    std::unique_ptr<Shell> m_shell;
    std::unique_ptr<Dialogs> m_dialogs;
};
