/*
 * Takes sockets from a listening QTcpServer and turns those it admits into client connections that
 * it owns. The DescriptorServer passes the raw descriptor to accept(), which checks the peer
 * against the allow list, then the client count, then prepares the socket and builds a
 * ModbusClientConnection on it. The connections share one request handler, held by reference, so
 * it has to outlive this server. A connection that reports closed is logged at once and removed
 * from m_clients on a later turn of the event loop.
 */
#include "ModbusServer.h"

#include "ModbusClientConnection.h"

#include <QTcpServer>
#include <QTimer>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

namespace {

// Hands over the accepted socket itself: libmodbus, not Qt, reads it.
class DescriptorServer : public QTcpServer
{
public:
    explicit DescriptorServer(std::function<void(int)> onAccepted) : m_onAccepted(std::move(onAccepted)) {}

protected:
    void incomingConnection(qintptr fd) override { m_onAccepted(int(fd)); }

private:
    std::function<void(int)> m_onAccepted;
};

// A failed lookup gives a null address, which lies in no configured subnet.
QHostAddress peerOf(int fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return {};
    QHostAddress peer(reinterpret_cast<const sockaddr *>(&address));
    // A client of a dual-stack socket is matched as the IPv4 address it is.
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : peer;
}

} // namespace

ModbusServer::ModbusServer(const ModbusSettings &settings, ModbusRequestHandler &handler, QObject *parent)
    : QObject(parent), m_settings(settings), m_handler(handler), m_partialRequestMs(ModbusClientConnection::PartialRequestMs)
{
}

ModbusServer::~ModbusServer()
{
    close();
}

bool ModbusServer::listen(QString *error)
{
    // listen() makes a fresh server object at each call, so the lambda only ever runs for the
    // current one.
    m_server = std::make_unique<DescriptorServer>([this](int fd) { accept(fd); });
    if (m_server->listen(m_settings.host, m_settings.port))
        return true;
    if (error)
        *error = m_server->errorString();
    // The error text is copied out before this; with the server gone, port() answers 0 again.
    m_server.reset();
    return false;
}

void ModbusServer::close()
{
    // Listening ends first, so no new client joins while the existing ones are destroyed.
    if (m_server)
        m_server->close();
    m_clients.clear();
}

quint16 ModbusServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

bool ModbusServer::allows(const QHostAddress &peer) const
{
    if (m_settings.allow.isEmpty())
        return true;
    for (const auto &subnet : m_settings.allow) {
        if (peer.isInSubnet(subnet))
            return true;
    }
    return false;
}

void ModbusServer::accept(int fd)
{
    const QHostAddress address = peerOf(fd);
    // An IPv6 address has colons of its own; the brackets keep it apart from the colons of the log
    // line.
    const QString peer = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    if (!allows(address)) {
        ::close(fd);
        emit logLine(QStringLiteral("Modbus: refused %1: not in allow").arg(peer));
        return;
    }
    // A client that has closed still counts until drop() removes it. With 32 in the list the next
    // one is refused.
    if (clientCount() >= MaxClients) {
        ::close(fd);
        emit logLine(QStringLiteral("Modbus: refused %1: %2 clients already").arg(peer).arg(MaxClients));
        return;
    }
    // A client that stops reading must not stop the event loop.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto client = std::make_unique<ModbusClientConnection>(fd, peer, m_handler, m_partialRequestMs);
    if (!client->isOpen()) {
        emit logLine(QStringLiteral("Modbus: no context for %1").arg(peer));
        return;
    }
    // The raw pointer stays good after the move below: the vector holds pointers, so its growth
    // never moves the connection itself.
    ModbusClientConnection *c = client.get();
    connect(c, &ModbusClientConnection::closed, this, [this, c](const QString &why) {
        emit logLine(QStringLiteral("Modbus: %1 left: %2").arg(c->peer(), why));
        // Not inside the connection's own call.
        QTimer::singleShot(0, this, [this, c] { drop(c); });
    });
    m_clients.push_back(std::move(client));
    emit logLine(QStringLiteral("Modbus: %1 connected").arg(peer));
}

void ModbusServer::drop(ModbusClientConnection *client)
{
    // The pointer is only compared, so a drop queued before close() emptied the list finds nothing
    // and does nothing.
    std::erase_if(m_clients, [client](const std::unique_ptr<ModbusClientConnection> &c) { return c.get() == client; });
}
