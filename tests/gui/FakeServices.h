#pragma once
// Stand-ins for the desktop seams: they record what the windows open and
// ask. Nothing here touches a network or starts a program.

#include "FakeSockets.h"
#include "TestSettings.h"
#include "platform/Services.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <optional>

class FakeShell : public Shell
{
public:
    bool openUrl(const QString &url) override
    {
        URLs << url;
        return true;
    }
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        Started << qMakePair(program, arguments);
        return true;
    }
    bool runHidden(const QString &program, const QStringList &arguments) override
    {
        Hidden << qMakePair(program, arguments);
        return true;
    }

    QStringList URLs;
    QList<QPair<QString, QStringList>> Started;
    QList<QPair<QString, QStringList>> Hidden;
};

class FakeDialogs : public Dialogs
{
public:
    void message(QWidget *, const QString &text) override { Messages << text; }
    bool yesNo(QWidget *, const QString &text) override
    {
        Questions << text;
        return YesNoAnswer;
    }
    bool inputQuery(QWidget *, const QString &, const QString &prompt, QString *value) override
    {
        Prompts << prompt;
        if (!InputAnswer.has_value())
            return false;
        *value = *InputAnswer;
        return true;
    }
    QString selectFolder(QWidget *, const QString &, const QString &) override { return FolderAnswer; }
    QString saveFileName(QWidget *, const QString &, const QString &start, const QString &filter) override
    {
        FileStarts << start;
        FileFilters << filter;
        return SaveFileAnswer;
    }
    QString openFileName(QWidget *, const QString &, const QString &start, const QString &filter) override
    {
        FileStarts << start;
        FileFilters << filter;
        return OpenFileAnswer;
    }

    QStringList Messages;
    QStringList Questions;
    QStringList Prompts;
    bool YesNoAnswer = true;
    std::optional<QString> InputAnswer;
    QString FolderAnswer;
    // The file dialogs: what they were opened with, and the file they give.
    QStringList FileStarts;
    QStringList FileFilters;
    QString SaveFileAnswer;
    QString OpenFileAnswer;
};

class FakeServices : public Services
{
public:
    std::unique_ptr<UdpEndpoint> createUdpEndpoint() override
    {
        auto endpoint = std::make_unique<FakeUdpEndpoint>();
        endpoint->FailOpen = FailUdpOpen;
        Udp = endpoint.get();
        return endpoint;
    }
    // The main window asks for the I/O link's socket first, then for the
    // web upgrade's.
    std::unique_ptr<ClientSocket> createClientSocket() override
    {
        auto socket = std::make_unique<FakeClientSocket>();
        (Tcp ? WebTcp : Tcp) = socket.get();
        return socket;
    }
    QList<NetInterface> localInterfaces() override { return Interfaces; }
    Shell &getShell() override { return ShellFake; }
    Dialogs &getDialogs() override { return DialogsFake; }

    bool FailUdpOpen = false;
    // What localInterfaces gives: none unless a test sets some.
    QList<NetInterface> Interfaces;
    FakeUdpEndpoint *Udp = nullptr;     // owned by the window that asked
    FakeClientSocket *Tcp = nullptr;    // the I/O link's, owned by the window that asked
    FakeClientSocket *WebTcp = nullptr; // the web upgrade's
    FakeShell ShellFake;
    FakeDialogs DialogsFake;
};

