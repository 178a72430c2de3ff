/*
 * Wraps a ClientSocket and adds a reply timer and traffic reports. Socket events are passed on as
 * the link's own signals, except errors, which close the socket. Sending starts the timer;
 * receiving does not stop it, so the owner must do that once data has arrived.
 */
#include "ReplyLink.h"

#include "ClientSocket.h"
#include "TrafficLogLine.h"

ReplyLink::ReplyLink(std::unique_ptr<ClientSocket> socket, int replyTimeoutMs, QObject *parent)
    : QObject(parent), m_socket(std::move(socket))
{
    m_replyTimer.setObjectName(QStringLiteral("tmr_TCP_TimeOut"));
    m_replyTimer.setInterval(replyTimeoutMs);
    m_replyTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_replyTimer, &QTimer::timeout, this, &ReplyLink::timedOut);
    connect(m_socket.get(), &ClientSocket::connecting, this, &ReplyLink::connecting);
    connect(m_socket.get(), &ClientSocket::connected, this, &ReplyLink::connected);
    connect(m_socket.get(), &ClientSocket::disconnected, this, &ReplyLink::disconnected);
    connect(m_socket.get(), &ClientSocket::readyRead, this, &ReplyLink::readyRead);
    // A failed connect, send or read closes; the close reports the end.
    connect(m_socket.get(), &ClientSocket::errorOccurred, this, [this](int) { m_socket->close(); });
}

ReplyLink::~ReplyLink()
{
    // No reports to a half-destroyed owner.
    m_socket->disconnect(this);
}

void ReplyLink::open(const QString &host, quint16 port)
{
    // Host and port have to be in place before the socket opens, and peer() reads them back for
    // the traffic reports.
    m_socket->setHost(host);
    m_socket->setPort(port);
    m_socket->open();
}

void ReplyLink::close()
{
    m_socket->close();
}

bool ReplyLink::isActive() const
{
    return m_socket->isActive();
}

bool ReplyLink::isConnected() const
{
    return m_socket->isConnected();
}

QString ReplyLink::host() const
{
    return m_socket->host();
}

quint16 ReplyLink::port() const
{
    return m_socket->port();
}

QString ReplyLink::peer() const
{
    return trafficPeer(m_socket->host(), m_socket->port());
}

void ReplyLink::send(const QByteArray &bytes)
{
    if (!m_socket->isConnected())
        return;
    m_socket->sendBuf(bytes);
    // A running timer is not restarted, so it measures from the oldest open request: with 3000 ms,
    // sends at 0 and 2000 time out at 3000.
    if (!m_replyTimer.isActive())
        m_replyTimer.start();
    emit bytesSent(bytes, peer());
}

QByteArray ReplyLink::receive()
{
    const QByteArray data = m_socket->receiveBuf();
    // Reported before the data is returned, so traffic listeners see a reply ahead of any request
    // it triggers.
    emit bytesReceived(data, peer());
    return data;
}

void ReplyLink::keepAlive()
{
    m_socket->setKeepAlive(1, 3000, 1);
}
