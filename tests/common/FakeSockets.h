#pragma once
// Stand-ins for the socket seams: they record what the engine sends and let
// a test inject what arrives. Nothing here touches a network.

#include "BroadcastTargets.h"
#include "ClientSocket.h"
#include "UdpEndpoint.h"

#include <QList>
#include <QStringList>

#include <utility>

class FakeUdpEndpoint : public UdpEndpoint
{
public:
    struct TSent
    {
        QString Host;
        quint16 Port = 0;
        QByteArray Bytes;
        // The interfaces a broadcast left through (none for other sends).
        QStringList Interfaces;
    };

    bool open(const QList<quint16> &ports) override
    {
        Opens << ports;
        FOpen = !FailOpen;
        return FOpen;
    }
    void close() override { FOpen = false; }
    bool isOpen() const override { return FOpen; }
    QString errorString() const override
    {
        if (FFailure == SendFailure::NoNetwork)
            return QStringLiteral("no network interface is up for a broadcast");
        return FailOpen ? QStringLiteral("in use") : QString();
    }
    // Every send is recorded, also one that fails. A broadcast goes out of
    // each of UpInterfaces that the limit selects, and fails as "no
    // network" when that leaves none.
    bool sendTo(const QString &host, quint16 port, const QByteArray &bytes) override
    {
        TSent sent{host, port, bytes, {}};
        FFailure = SendFailure::Socket;
        if (FOpen && host == QLatin1String("255.255.255.255")) {
            for (const QString &name : UpInterfaces) {
                if (interfaceSelected(interfaces(), name))
                    sent.Interfaces << name;
            }
            if (sent.Interfaces.isEmpty())
                FFailure = SendFailure::NoNetwork;
        }
        Sent << sent;
        if (!FOpen || FFailure == SendFailure::NoNetwork)
            return false;
        FFailure = SendFailure::None;
        return true;
    }
    SendFailure lastSendFailure() const override { return FFailure; }

    // A datagram as it arrives on interfaceName (empty: the system did not
    // say); the endpoint's interface limit applies.
    void Inject(const QByteArray &bytes, const QHostAddress &peer, quint16 peerPort,
                const QString &interfaceName = QString())
    {
        deliver(bytes, peer, peerPort, interfaceName);
    }

    // A datagram that arrived but is not read yet; markBacklog counts it
    // among those that waited before the mark.
    void Queue(const QByteArray &bytes, const QHostAddress &peer, quint16 peerPort)
    {
        FWaiting.append({bytes, peer, peerPort});
    }
    bool markBacklog() override
    {
        FMarked = FWaiting.size();
        return FMarked > 0;
    }
    bool hasBacklog() const override { return !FWaiting.isEmpty(); }
    // Reads what waits, in order; the mark passes with the last datagram it covered.
    void DeliverWaiting()
    {
        while (!FWaiting.isEmpty()) {
            const Waiting waiting = FWaiting.takeFirst();
            deliver(waiting.bytes, waiting.peer, waiting.port, QString());
            if (FMarked > 0 && --FMarked == 0)
                emit backlogPassed();
        }
    }

    bool FailOpen = false;
    // The interfaces that are up; clear it for a computer without network.
    QStringList UpInterfaces{QStringLiteral("eth0")};
    QList<QList<quint16>> Opens;
    QList<TSent> Sent;

private:
    bool FOpen = false;
    SendFailure FFailure = SendFailure::None;
    struct Waiting
    {
        QByteArray bytes;
        QHostAddress peer;
        quint16 port = 0;
    };
    QList<Waiting> FWaiting;
    qsizetype FMarked = 0;
};

class FakeClientSocket : public ClientSocket
{
public:
    void open() override
    {
        ++Opens;
        FActive = true;
        emit connecting();
    }
    void close() override
    {
        ++Closes;
        const bool wasActive = FActive;
        FActive = FConnected = false;
        // As the real socket: a close of a connecting socket reports too.
        if (wasActive)
            emit disconnected();
    }
    bool isActive() const override { return FActive; }
    bool isConnected() const override { return FConnected; }
    qint64 sendBuf(const QByteArray &bytes) override
    {
        if (!FConnected)
            return -1;
        Sent << bytes;
        return bytes.size();
    }
    qint64 receiveLength() const override { return FPending.size(); }
    QByteArray receiveBuf() override { return std::exchange(FPending, QByteArray()); }
    bool setKeepAlive(quint32 OnOff, int KeepAliveTime, int KeepAliveInterval) override
    {
        KeepAlive << QList<int>{int(OnOff), KeepAliveTime, KeepAliveInterval};
        return FConnected;
    }

    void AcceptConnection()
    {
        FConnected = true;
        emit connected();
    }
    // The connect attempt fails; the window's error handler closes.
    void Refuse() { emit errorOccurred(61); }
    void Arrive(const QByteArray &bytes)
    {
        FPending += bytes;
        emit readyRead();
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
