#pragma once
// Stand-ins for the socket seams: they record what the engine sends and let
// a test inject what arrives. Nothing here touches a network.

#include "ClientSocket.h"
#include "UdpEndpoint.h"

#include <QList>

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
