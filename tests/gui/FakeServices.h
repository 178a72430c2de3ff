#pragma once
// Stand-ins for the platform seams: they record what the windows send, open
// and ask, and let a test inject what arrives. Nothing here touches a
// network or starts a program.

#include "TestSettings.h"
#include "net/Services.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <optional>
#include <utility>

class FakeUdpEndpoint : public UdpEndpoint
{
public:
    struct TSent
    {
        QString Host;
        quint16 Port = 0;
        QByteArray Bytes;
    };

    bool Open(const QList<quint16> &ports) override
    {
        Opens << ports;
        FOpen = !FailOpen;
        return FOpen;
    }
    void Close() override { FOpen = false; }
    bool IsOpen() const override { return FOpen; }
    QString ErrorString() const override { return FailOpen ? QStringLiteral("in use") : QString(); }
    bool SendTo(const QString &host, quint16 port, const QByteArray &bytes) override
    {
        Sent << TSent{host, port, bytes};
        return FOpen;
    }
    void Inject(const QByteArray &bytes, const QHostAddress &peer, quint16 peerPort)
    {
        emit Datagram(bytes, peer, peerPort);
    }

    bool FailOpen = false;
    QList<QList<quint16>> Opens;
    QList<TSent> Sent;

private:
    bool FOpen = false;
};

class FakeClientSocket : public ClientSocket
{
public:
    void Open() override
    {
        ++Opens;
        FActive = true;
        emit Connecting();
    }
    void Close() override
    {
        ++Closes;
        const bool wasActive = FActive;
        FActive = FConnected = false;
        // As the real socket: a close of a connecting socket reports too.
        if (wasActive)
            emit Disconnect();
    }
    bool Active() const override { return FActive; }
    bool Connected() const override { return FConnected; }
    qint64 SendBuf(const QByteArray &bytes) override
    {
        if (!FConnected)
            return -1;
        Sent << bytes;
        return bytes.size();
    }
    qint64 ReceiveLength() const override { return FPending.size(); }
    QByteArray ReceiveBuf() override { return std::exchange(FPending, QByteArray()); }
    bool SetKeepAlive(quint32 OnOff, int KeepAliveTime, int KeepAliveInterval) override
    {
        KeepAlive << QList<int>{int(OnOff), KeepAliveTime, KeepAliveInterval};
        return FConnected;
    }

    void AcceptConnection()
    {
        FConnected = true;
        emit Connect();
    }
    // The connect attempt fails; the window's error handler closes.
    void Refuse() { emit Error(61); }
    void Arrive(const QByteArray &bytes)
    {
        FPending += bytes;
        emit Read();
    }

    int Opens = 0;
    int Closes = 0;
    QList<QByteArray> Sent;
    QList<QList<int>> KeepAlive;

private:
    bool FActive = false;
    bool FConnected = false;
    QByteArray FPending;
};

class FakeShell : public Shell
{
public:
    bool OpenURL(const QString &url) override
    {
        URLs << url;
        return true;
    }
    bool StartDetached(const QString &program, const QStringList &arguments) override
    {
        Started << qMakePair(program, arguments);
        return true;
    }
    bool RunHidden(const QString &program, const QStringList &arguments) override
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
    void Message(QWidget *, const QString &text) override { Messages << text; }
    bool YesNo(QWidget *, const QString &text) override
    {
        Questions << text;
        return YesNoAnswer;
    }
    bool InputQuery(QWidget *, const QString &, const QString &prompt, QString *value) override
    {
        Prompts << prompt;
        if (!InputAnswer.has_value())
            return false;
        *value = *InputAnswer;
        return true;
    }
    QString SelectFolder(QWidget *, const QString &, const QString &) override { return FolderAnswer; }

    QStringList Messages;
    QStringList Questions;
    QStringList Prompts;
    bool YesNoAnswer = true;
    std::optional<QString> InputAnswer;
    QString FolderAnswer;
};

class FakeServices : public Services
{
public:
    std::unique_ptr<UdpEndpoint> CreateUdpEndpoint() override
    {
        auto endpoint = std::make_unique<FakeUdpEndpoint>();
        endpoint->FailOpen = FailUdpOpen;
        Udp = endpoint.get();
        return endpoint;
    }
    std::unique_ptr<ClientSocket> CreateClientSocket() override
    {
        auto socket = std::make_unique<FakeClientSocket>();
        Tcp = socket.get();
        return socket;
    }
    Shell &GetShell() override { return ShellFake; }
    Dialogs &GetDialogs() override { return DialogsFake; }

    bool FailUdpOpen = false;
    FakeUdpEndpoint *Udp = nullptr;     // owned by the window that asked
    FakeClientSocket *Tcp = nullptr;    // owned by the window that asked
    FakeShell ShellFake;
    FakeDialogs DialogsFake;
};

