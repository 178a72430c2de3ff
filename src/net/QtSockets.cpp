#include "QtSockets.h"

#include "BroadcastTargets.h"

#include <QElapsedTimer>
#include <QHash>
#include <QQueue>
#include <QTimer>
#include <QSet>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QUdpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

class QtUdpEndpoint : public UdpEndpoint
{
public:
    QtUdpEndpoint()
    {
        FSilentCheck.setInterval(SilentCheckMs);
        connect(&FSilentCheck, &QTimer::timeout, this, &QtUdpEndpoint::checkSilentSockets);
    }

    bool Open(const QList<quint16> &ports) override
    {
        Close();
        FPorts = ports;
        FError.clear();
        FInterfaceNames.clear();
        for (quint16 port : ports) {
            auto *socket = new QUdpSocket(this);
            // Without address sharing a port that another program holds
            // fails here instead of silently splitting its datagrams.
            if (!socket->bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress)) {
                FError = QStringLiteral("%1: %2").arg(port).arg(socket->errorString());
                delete socket;
                Close();
                return false;
            }
            // A search answered by many devices at once, or a flood, must
            // not overrun the kernel's small default queue and drop records.
            socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, ReceiveBufferBytes);
            connect(socket, &QUdpSocket::readyRead, this, [this, socket] { drain(socket); });
            FSockets << socket;
        }
        return true;
    }

    void Close() override
    {
        const QList<QUdpSocket *> sockets = FSockets;
        FSockets.clear();
        FSilentSockets.clear();
        FSilentCheck.stop();
        // What was taken from a closed binding goes with it.
        if (!FBacklog.isEmpty()) {
            FBacklog.clear();
            emit BacklogPassed();
        }
        for (QUdpSocket *socket : sockets) {
            socket->close();
            // A receive handler may close the endpoint while this socket's
            // signal is still on the stack.
            socket->deleteLater();
        }
    }

    bool IsOpen() const override { return !FSockets.isEmpty(); }
    QString ErrorString() const override { return FError; }

    bool SendTo(const QString &host, quint16 port, const QByteArray &bytes) override
    {
        FFailure = SendFailure::Socket;
        if (!IsOpen() && (FPorts.isEmpty() || !Open(FPorts)))
            return false;
        const QHostAddress address(host);
        if (address.isNull()) {
            FError = QStringLiteral("%1: not an address").arg(host);
            return false;
        }
        if (address == QHostAddress(QHostAddress::Broadcast))
            return broadcast(port, bytes);
        QUdpSocket *socket = FSockets.first();
        if (socket->writeDatagram(bytes, address, port) != bytes.size()) {
            FError = socket->errorString();
            return false;
        }
        FFailure = SendFailure::None;
        return true;
    }

    SendFailure LastSendFailure() const override { return FFailure; }

    bool MarkBacklog() override
    {
        // Reading alone is many times faster than handling, so this empties
        // the kernel's queues even while a flood goes on; the bounds hold
        // for a flood faster still.
        QElapsedTimer spent;
        spent.start();
        for (QUdpSocket *socket : std::as_const(FSockets)) {
            while (socket->hasPendingDatagrams() && FBacklog.size() < MaxBacklog && spent.elapsed() < MaxMarkMs) {
                QNetworkDatagram datagram = socket->receiveDatagram();
                if (datagram.isValid())
                    FBacklog.enqueue(std::move(datagram));
                else
                    skipUnreadable(socket);
            }
        }
        if (FBacklog.isEmpty())
            return false;
        queueDrain(nullptr);
        return true;
    }

    bool HasBacklog() const override
    {
        if (!FBacklog.isEmpty())
            return true;
        for (QUdpSocket *socket : FSockets) {
            if (socket->hasPendingDatagrams())
                return true;
        }
        return false;
    }

private:
    static constexpr int ReceiveBufferBytes = 4 * 1024 * 1024;

    // Once out of every chosen interface, from its own address: the limited
    // broadcast, or its directed broadcast when the limited one cannot leave
    // it. Never both, or every device would answer twice.
    bool broadcast(quint16 port, const QByteArray &bytes)
    {
        const QList<NetInterface> interfaces = SystemInterfaces();
        // The names of received datagrams' interfaces come from here: a
        // flood must not cost a system call per datagram.
        FInterfaceNames.clear();
        for (const NetInterface &i : interfaces)
            FInterfaceNames.insert(i.index, i.name);
        const QList<BroadcastTarget> targets = ChooseBroadcastTargets(interfaces, Interfaces());
        if (targets.isEmpty()) {
            FFailure = SendFailure::NoNetwork;
            FError = Interfaces().isEmpty()
                         ? QStringLiteral("no network interface is up for a broadcast")
                         : QStringLiteral("none of the interfaces %1 is up for a broadcast")
                               .arg(Interfaces().join(QStringLiteral(", ")));
            return false;
        }
        QUdpSocket *socket = FSockets.first();
        QStringList errors;
        const QStringList failed = BroadcastThrough(targets, [&](const BroadcastTarget &target, const QHostAddress &to) {
            QNetworkDatagram datagram(bytes, to, port);
            datagram.setInterfaceIndex(uint(target.index));
            datagram.setSender(target.source);
            if (socket->writeDatagram(datagram) == bytes.size())
                return true;
            errors << QStringLiteral("%1 to %2: %3").arg(target.name, to.toString(), socket->errorString());
            return false;
        });
        if (failed.size() == targets.size()) {
            FError = errors.join(QStringLiteral("; "));
            return false;
        }
        FFailure = SendFailure::None;
        return true;
    }

    // Empty when the system did not say (index 0).
    QString interfaceName(int index)
    {
        if (index <= 0)
            return QString();
        auto known = FInterfaceNames.constFind(index);
        if (known == FInterfaceNames.cend())
            known = FInterfaceNames.insert(index, QNetworkInterface::interfaceNameFromIndex(index));
        return *known;
    }

    static constexpr int SilentCheckMs = 50;

    // How long one turn of the event loop may read datagrams.
    static constexpr qint64 DrainSliceMs = 100;

    // The marked datagrams, oldest first, within the slice; true when none is left.
    bool deliverBacklog(const QElapsedTimer &slice)
    {
        if (FBacklog.isEmpty())
            return true;
        while (!FBacklog.isEmpty()) {
            if (slice.elapsed() >= DrainSliceMs)
                return false;
            const QNetworkDatagram datagram = FBacklog.dequeue();
            Deliver(datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()),
                    interfaceName(int(datagram.interfaceIndex())));
        }
        emit BacklogPassed();
        return true;
    }

    // socket: null for the marked datagrams alone.
    void drain(QUdpSocket *socket)
    {
        // Reads until the queue is empty, but for one slice of time at most,
        // so that a flood arriving faster than it is handled cannot hold the
        // event loop; the rest is read on the next turn, since QUdpSocket
        // announces no more datagrams while some it announced are left
        // unread. A slice of many datagrams keeps the cost of the turns in
        // between (repaints) small beside the reading.
        QElapsedTimer slice;
        slice.start();
        // What waited before a mark goes first.
        if (!deliverBacklog(slice)) {
            queueDrain(socket);
            return;
        }
        bool readAny = false;
        while (socket && FSockets.contains(socket) && socket->hasPendingDatagrams()) {
            if (slice.elapsed() >= DrainSliceMs) {
                queueDrain(socket);
                return;
            }
            const QNetworkDatagram datagram = socket->receiveDatagram();
            readAny = true;
            if (!datagram.isValid()) {
                skipUnreadable(socket);
                continue;
            }
            Deliver(datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()),
                    interfaceName(int(datagram.interfaceIndex())));
        }
        if (socket)
            watchForSilence(socket, readAny);
    }

    // QUdpSocket announces datagrams again only once one was read after its
    // last readyRead. When a drain outside readyRead (a later slice, a mark)
    // read what a readyRead still on its way was for, that readyRead finds
    // nothing, and the socket would stay silent from then on: such a socket
    // is looked at on a timer until a datagram is read from it again.
    void watchForSilence(QUdpSocket *socket, bool readAny)
    {
        if (readAny) {
            FSilentSockets.remove(socket);
        } else if (FSockets.contains(socket)) {
            FSilentSockets.insert(socket);
            if (!FSilentCheck.isActive())
                FSilentCheck.start();
        }
        if (FSilentSockets.isEmpty())
            FSilentCheck.stop();
    }

    void checkSilentSockets()
    {
        const QSet<QUdpSocket *> silent = FSilentSockets;
        for (QUdpSocket *socket : silent) {
            if (!FSockets.contains(socket))
                FSilentSockets.remove(socket);
            else if (socket->hasPendingDatagrams())
                drain(socket);
        }
        if (FSilentSockets.isEmpty())
            FSilentCheck.stop();
    }

    // A datagram (or a pending error) that receiveDatagram could not size
    // is dropped: QUdpSocket then announces no datagram again until one is
    // read, so leaving it would stop all reading on the socket for good.
    static void skipUnreadable(QUdpSocket *socket)
    {
        socket->readDatagram(nullptr, 0);
    }

    void queueDrain(QUdpSocket *socket)
    {
        if (FDrainQueued.contains(socket))
            return;
        FDrainQueued.insert(socket);
        QMetaObject::invokeMethod(
            this,
            [this, socket] {
                FDrainQueued.remove(socket);
                drain(socket);
            },
            Qt::QueuedConnection);
    }

    // Bounds of one mark: more datagrams than the receive buffers hold, a
    // quarter of a second.
    static constexpr qsizetype MaxBacklog = 1 << 14;
    static constexpr qint64 MaxMarkMs = 250;

    QList<QUdpSocket *> FSockets;
    QSet<QUdpSocket *> FDrainQueued;
    QSet<QUdpSocket *> FSilentSockets;
    QTimer FSilentCheck;
    QQueue<QNetworkDatagram> FBacklog;
    QList<quint16> FPorts;
    QString FError;
    SendFailure FFailure = SendFailure::None;
    // Interface names by index, learnt afresh at each broadcast.
    QHash<int, QString> FInterfaceNames;
};

class QtClientSocket : public ClientSocket
{
public:
    QtClientSocket()
    {
        FSocket = new QTcpSocket(this);
        connect(FSocket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
            if (state == QAbstractSocket::ConnectingState)
                emit Connecting();
            else if (state == QAbstractSocket::UnconnectedState)
                Closed();
        });
        connect(FSocket, &QTcpSocket::connected, this, &ClientSocket::Connect);
        connect(FSocket, &QTcpSocket::readyRead, this, &ClientSocket::Read);
        connect(FSocket, &QTcpSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError error) { emit Error(int(error)); });
    }

    ~QtClientSocket() override
    {
        // No events into a window that is going away.
        FSocket->disconnect(this);
        FSocket->abort();
    }

    void Open() override
    {
        if (Active())
            return;
        FOpen = true;
        FSocket->connectToHost(Host(), Port());
    }

    void Close() override
    {
        FSocket->abort();
        // Also when abort() had no state change to report (host lookup).
        Closed();
    }

    bool Active() const override { return FSocket->state() != QAbstractSocket::UnconnectedState; }
    bool Connected() const override { return FSocket->state() == QAbstractSocket::ConnectedState; }

    qint64 SendBuf(const QByteArray &bytes) override
    {
        if (!Connected())
            return -1;
        return FSocket->write(bytes);
    }

    qint64 ReceiveLength() const override { return FSocket->bytesAvailable(); }
    QByteArray ReceiveBuf() override { return FSocket->readAll(); }

    bool SetKeepAlive(quint32 OnOff, int KeepAliveTime, int KeepAliveInterval) override
    {
        const qintptr fd = FSocket->socketDescriptor();
        if (fd < 0)
            return false;
        bool ok = true;
        const int on = OnOff ? 1 : 0;
        ok &= ::setsockopt(int(fd), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0;
        // Whole seconds here; one second is the shortest probe interval.
        const int idle = qMax(1, KeepAliveTime / 1000);
        const int interval = qMax(1, KeepAliveInterval / 1000);
        ok &= ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0;
        ok &= ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) == 0;
        return ok;
    }

private:
    // Every way from connecting or connected back to closed reports once:
    // a refused or failed connect as well as a close or a peer's close.
    void Closed()
    {
        if (!FOpen)
            return;
        FOpen = false;
        emit Disconnect();
    }

    QTcpSocket *FSocket = nullptr;
    bool FOpen = false;
};

} // namespace

std::unique_ptr<UdpEndpoint> QtSocketFactory::CreateUdpEndpoint()
{
    return std::make_unique<QtUdpEndpoint>();
}

std::unique_ptr<ClientSocket> QtSocketFactory::CreateClientSocket()
{
    return std::make_unique<QtClientSocket>();
}
