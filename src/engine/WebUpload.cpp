#include "WebUpload.h"

#include "ClientSocket.h"
#include "TrafficLogLine.h"
#include "protocol/uploadframes.h"

WebUpload::WebUpload(std::unique_ptr<ClientSocket> socket, QObject *parent)
    : QObject(parent), m_socket(std::move(socket))
{
    m_replyTimer.setObjectName(QStringLiteral("tmr_TCP_TimeOut"));
    m_replyTimer.setInterval(ReplyTimeoutMs);
    m_replyTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_replyTimer, &QTimer::timeout, this, &WebUpload::replyTimedOut);
    connect(m_socket.get(), &ClientSocket::connecting, this, &WebUpload::onConnecting);
    connect(m_socket.get(), &ClientSocket::connected, this, &WebUpload::onConnected);
    connect(m_socket.get(), &ClientSocket::disconnected, this, &WebUpload::onDisconnected);
    connect(m_socket.get(), &ClientSocket::readyRead, this, &WebUpload::onReadyRead);
    // A failed connect, send or read closes; the close reports the end.
    connect(m_socket.get(), &ClientSocket::errorOccurred, this, [this](int) { m_socket->close(); });
}

WebUpload::~WebUpload()
{
    // No reports to a half-destroyed owner.
    m_socket->disconnect(this);
}

bool WebUpload::start(const QString &host, const QByteArray &image)
{
    if (host.trimmed().isEmpty()) {
        emit reported(Event::NoHost);
        return false;
    }
    emit starting();
    m_closingEarlier = true;
    m_socket->close();
    m_closingEarlier = false;
    m_replyTimer.stop();
    setTransferring(false);
    m_host = host;
    m_image = image;
    m_imageSize = image.size();
    m_confirmed = 0;
    m_linkUp = false;
    m_running = true;
    m_socket->setHost(host);
    m_socket->setPort(WebUpPort);
    m_socket->open();
    return true;
}

bool WebUpload::isConnected() const
{
    return m_socket->isConnected();
}

void WebUpload::onConnecting()
{
    if (m_running)
        emit reported(Event::Connecting);
}

void WebUpload::onConnected()
{
    if (!m_running) {
        m_socket->close();
        return;
    }
    m_linkUp = true;
    setTransferring(true);
    emit reported(Event::Connected);
    send(webUpRequestFrame());
    // Idle 3 s, probes every second: a dead link ends as a disconnect.
    m_socket->setKeepAlive(1, 3000, 1);
}

void WebUpload::onDisconnected()
{
    if (m_closingEarlier || !m_running)
        return;
    // A connection that failed or broke ends the upgrade.
    finish();
    emit reported(m_linkUp ? Event::LinkLost : Event::ConnectFailed);
}

void WebUpload::onReadyRead()
{
    const QByteArray data = m_socket->receiveBuf();
    emit bytesReceived(data, trafficPeer(m_socket->host(), m_socket->port()));
    if (!m_running)
        return;
    const WebUpReply reply = decodeWebUpReply(data);
    if (reply.kind == WebUpReply::Ignored)
        return;
    m_replyTimer.stop();
    if (reply.kind == WebUpReply::Acknowledge) {
        const WebUpBlock done = webUpBlockAt(reply.block, m_imageSize);
        if (!done.pastEnd)
            m_confirmed = qMax(m_confirmed, done.offset + done.length);
    }
    sendBlock(reply.nextBlock());
}

void WebUpload::sendBlock(quint16 number)
{
    // Without an image nothing goes out, and a stray acknowledgement is no
    // completed upgrade.
    if (m_image.isEmpty()) {
        finish();
        emit reported(Event::Failed);
        return;
    }
    const WebUpBlock block = webUpBlockAt(number, m_image.size());
    if (block.pastEnd) {
        finish();
        emit reported(Event::Completed);
        return;
    }
    emit progressChanged(block.percent);
    send(webUpBlockFrame(number, QByteArrayView(m_image).sliced(block.offset, block.length)));
}

void WebUpload::send(const QByteArray &bytes)
{
    if (!m_socket->isConnected())
        return;
    m_socket->sendBuf(bytes);
    if (!m_replyTimer.isActive())
        m_replyTimer.start();
    emit bytesSent(bytes, trafficPeer(m_socket->host(), m_socket->port()));
}

void WebUpload::replyTimedOut()
{
    m_replyTimer.stop();
    if (!m_running)
        return;
    finish();
    m_socket->close();
    emit reported(Event::TimedOut);
}

void WebUpload::finish()
{
    m_running = false;
    m_image.clear();
    m_replyTimer.stop();
    setTransferring(false);
    emit progressChanged(0);
}

void WebUpload::setTransferring(bool transferring)
{
    if (m_transferring == transferring)
        return;
    m_transferring = transferring;
    emit transferringChanged(transferring);
}
