#include "QtSockets.h"

#include "BroadcastTargets.h"
#include "TcpKeepAlive.h"

#include <QElapsedTimer>
#include <QHash>
#include <QQueue>
#include <QTimer>
#include <QSet>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QUdpSocket>

namespace {

class QtUdpEndpoint : public UdpEndpoint
{
public:
    QtUdpEndpoint()
    {
        m_silentCheck.setInterval(SilentCheckMs);
        connect(&m_silentCheck, &QTimer::timeout, this, &QtUdpEndpoint::checkSilentSockets);
    }

    bool open(const QList<quint16> &ports) override
    {
        close();
        m_ports = ports;
        m_error.clear();
        m_interfaceNames.clear();
        for (quint16 port : ports) {
            auto *socket = new QUdpSocket(this);
            // Without address sharing a port that another program holds
            // fails here instead of silently splitting its datagrams.
            if (!socket->bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress)) {
                m_error = QStringLiteral("%1: %2").arg(port).arg(socket->errorString());
                delete socket;
                close();
                return false;
            }
            // A search answered by many devices at once, or a flood, must
            // not overrun the kernel's small default queue and drop records.
            socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, ReceiveBufferBytes);
            connect(socket, &QUdpSocket::readyRead, this, [this, socket] { drain(socket); });
            m_sockets << socket;
        }
        return true;
    }

    void close() override
    {
        const QList<QUdpSocket *> sockets = m_sockets;
        m_sockets.clear();
        m_silentSockets.clear();
        m_silentCheck.stop();
        // What was taken from a closed binding goes with it.
        if (!m_backlog.isEmpty()) {
            m_backlog.clear();
            emit backlogPassed();
        }
        for (QUdpSocket *socket : sockets) {
            socket->close();
            // A receive handler may close the endpoint while this socket's
            // signal is still on the stack.
            socket->deleteLater();
        }
    }

    bool isOpen() const override { return !m_sockets.isEmpty(); }
    QString errorString() const override { return m_error; }

    bool sendTo(const QString &host, quint16 port, const QByteArray &bytes) override
    {
        m_failure = SendFailure::Socket;
        if (!isOpen() && (m_ports.isEmpty() || !open(m_ports)))
            return false;
        const QHostAddress address(host);
        if (address.isNull()) {
            m_error = QStringLiteral("%1: not an address").arg(host);
            return false;
        }
        if (address == QHostAddress(QHostAddress::Broadcast))
            return broadcast(port, bytes);
        QUdpSocket *socket = m_sockets.first();
        if (socket->writeDatagram(bytes, address, port) != bytes.size()) {
            m_error = socket->errorString();
            return false;
        }
        m_failure = SendFailure::None;
        return true;
    }

    SendFailure lastSendFailure() const override { return m_failure; }

    bool markBacklog() override
    {
        // Reading alone is many times faster than handling, so this empties
        // the kernel's queues even while a flood goes on; the bounds hold
        // for a flood faster still.
        QElapsedTimer spent;
        spent.start();
        for (QUdpSocket *socket : std::as_const(m_sockets)) {
            while (socket->hasPendingDatagrams() && m_backlog.size() < MaxBacklog && spent.elapsed() < MaxMarkMs) {
                QNetworkDatagram datagram = socket->receiveDatagram();
                if (datagram.isValid())
                    m_backlog.enqueue(std::move(datagram));
                else
                    skipUnreadable(socket);
            }
        }
        if (m_backlog.isEmpty())
            return false;
        queueDrain(nullptr);
        return true;
    }

    bool hasBacklog() const override
    {
        if (!m_backlog.isEmpty())
            return true;
        for (QUdpSocket *socket : m_sockets) {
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
        const QList<NetInterface> system = systemInterfaces();
        // The names of received datagrams' interfaces come from here: a
        // flood must not cost a system call per datagram.
        m_interfaceNames.clear();
        for (const NetInterface &i : system)
            m_interfaceNames.insert(i.index, i.name);
        const QList<BroadcastTarget> targets = chooseBroadcastTargets(system, interfaces());
        if (targets.isEmpty()) {
            m_failure = SendFailure::NoNetwork;
            m_error = interfaces().isEmpty()
                         ? QStringLiteral("no network interface is up for a broadcast")
                         : QStringLiteral("none of the interfaces %1 is up for a broadcast")
                               .arg(interfaces().join(QStringLiteral(", ")));
            return false;
        }
        QUdpSocket *socket = m_sockets.first();
        QStringList errors;
        const QStringList failed = broadcastThrough(targets, [&](const BroadcastTarget &target, const QHostAddress &to) {
            QNetworkDatagram datagram(bytes, to, port);
            datagram.setInterfaceIndex(uint(target.index));
            datagram.setSender(target.source);
            if (socket->writeDatagram(datagram) == bytes.size())
                return true;
            errors << QStringLiteral("%1 to %2: %3").arg(target.name, to.toString(), socket->errorString());
            return false;
        });
        if (failed.size() == targets.size()) {
            m_error = errors.join(QStringLiteral("; "));
            return false;
        }
        m_failure = SendFailure::None;
        return true;
    }

    // Empty when the system did not say (index 0).
    QString interfaceName(int index)
    {
        if (index <= 0)
            return QString();
        auto known = m_interfaceNames.constFind(index);
        if (known == m_interfaceNames.cend())
            known = m_interfaceNames.insert(index, QNetworkInterface::interfaceNameFromIndex(index));
        return *known;
    }

    static constexpr int SilentCheckMs = 50;

    // How long one turn of the event loop may read datagrams.
    static constexpr qint64 DrainSliceMs = 100;

    // The marked datagrams, oldest first, within the slice; true when none is left.
    bool deliverBacklog(const QElapsedTimer &slice)
    {
        if (m_backlog.isEmpty())
            return true;
        while (!m_backlog.isEmpty()) {
            if (slice.elapsed() >= DrainSliceMs)
                return false;
            const QNetworkDatagram datagram = m_backlog.dequeue();
            deliver(datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()),
                    interfaceName(int(datagram.interfaceIndex())));
        }
        emit backlogPassed();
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
        while (socket && m_sockets.contains(socket) && socket->hasPendingDatagrams()) {
            if (slice.elapsed() >= DrainSliceMs) {
                queueDrain(socket);
                return;
            }
            // A mark made while a datagram was handled here (a search
            // started from a reply) goes before what arrived since.
            if (!deliverBacklog(slice)) {
                queueDrain(socket);
                return;
            }
            const QNetworkDatagram datagram = socket->receiveDatagram();
            readAny = true;
            if (!datagram.isValid()) {
                skipUnreadable(socket);
                continue;
            }
            deliver(datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()),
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
            m_silentSockets.remove(socket);
        } else if (m_sockets.contains(socket)) {
            m_silentSockets.insert(socket);
            if (!m_silentCheck.isActive())
                m_silentCheck.start();
        }
        if (m_silentSockets.isEmpty())
            m_silentCheck.stop();
    }

    void checkSilentSockets()
    {
        const QSet<QUdpSocket *> silent = m_silentSockets;
        for (QUdpSocket *socket : silent) {
            if (!m_sockets.contains(socket))
                m_silentSockets.remove(socket);
            else if (socket->hasPendingDatagrams())
                drain(socket);
        }
        if (m_silentSockets.isEmpty())
            m_silentCheck.stop();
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
        if (m_drainQueued.contains(socket))
            return;
        m_drainQueued.insert(socket);
        QMetaObject::invokeMethod(
            this,
            [this, socket] {
                m_drainQueued.remove(socket);
                drain(socket);
            },
            Qt::QueuedConnection);
    }

    // Bounds of one mark: more datagrams than the receive buffers hold, a
    // quarter of a second.
    static constexpr qsizetype MaxBacklog = 1 << 14;
    static constexpr qint64 MaxMarkMs = 250;

    QList<QUdpSocket *> m_sockets;
    QSet<QUdpSocket *> m_drainQueued;
    QSet<QUdpSocket *> m_silentSockets;
    QTimer m_silentCheck;
    QQueue<QNetworkDatagram> m_backlog;
    QList<quint16> m_ports;
    QString m_error;
    SendFailure m_failure = SendFailure::None;
    // Interface names by index, learnt afresh at each broadcast.
    QHash<int, QString> m_interfaceNames;
};

class QtClientSocket : public ClientSocket
{
public:
    QtClientSocket()
    {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
            if (state == QAbstractSocket::ConnectingState)
                emit connecting();
            else if (state == QAbstractSocket::UnconnectedState)
                closed();
        });
        connect(m_socket, &QTcpSocket::connected, this, &ClientSocket::connected);
        connect(m_socket, &QTcpSocket::readyRead, this, &ClientSocket::readyRead);
        connect(m_socket, &QTcpSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError error) { emit errorOccurred(int(error)); });
    }

    ~QtClientSocket() override
    {
        // No events into a window that is going away.
        m_socket->disconnect(this);
        m_socket->abort();
    }

    void open() override
    {
        if (isActive())
            return;
        m_open = true;
        m_socket->connectToHost(host(), port());
    }

    void close() override
    {
        m_socket->abort();
        // Also when abort() had no state change to report (host lookup).
        closed();
    }

    bool isActive() const override { return m_socket->state() != QAbstractSocket::UnconnectedState; }
    bool isConnected() const override { return m_socket->state() == QAbstractSocket::ConnectedState; }

    qint64 sendBuf(const QByteArray &bytes) override
    {
        if (!isConnected())
            return -1;
        return m_socket->write(bytes);
    }

    qint64 receiveLength() const override { return m_socket->bytesAvailable(); }
    QByteArray receiveBuf() override { return m_socket->readAll(); }

    bool setKeepAlive(quint32 onOff, int keepAliveTime, int keepAliveInterval) override
    {
        const qintptr fd = m_socket->socketDescriptor();
        if (fd < 0)
            return false;
        // Whole seconds here; one second is the shortest probe interval.
        const int idle = qMax(1, keepAliveTime / 1000);
        const int interval = qMax(1, keepAliveInterval / 1000);
        return TcpKeepAlive::apply(fd, onOff != 0, idle, interval);
    }

private:
    // Every way from connecting or connected back to closed reports once:
    // a refused or failed connect as well as a close or a peer's close.
    void closed()
    {
        if (!m_open)
            return;
        m_open = false;
        emit disconnected();
    }

    QTcpSocket *m_socket = nullptr;
    bool m_open = false;
};

} // namespace

std::unique_ptr<UdpEndpoint> QtSocketFactory::createUdpEndpoint()
{
    return std::make_unique<QtUdpEndpoint>();
}

std::unique_ptr<ClientSocket> QtSocketFactory::createClientSocket()
{
    return std::make_unique<QtClientSocket>();
}
