/*
 * Runs one web page upgrade at a time, driven by the events of its link. start() opens the
 * connection, onConnected() sends the request, and each reply that onReadyRead() accepts makes
 * sendBlock() send the next block, until the number lies past the end of the image. A run that
 * completes, fails or times out goes through finish() before its event is reported.
 */
#include "WebUpload.h"

#include "ClientSocket.h"
#include "protocol/uploadframes.h"

WebUpload::WebUpload(std::unique_ptr<ClientSocket> socket, QObject *parent)
    : QObject(parent), m_link(std::move(socket), ReplyTimeoutMs, this)
{
    connect(&m_link, &ReplyLink::timedOut, this, &WebUpload::replyTimedOut);
    connect(&m_link, &ReplyLink::connecting, this, &WebUpload::onConnecting);
    connect(&m_link, &ReplyLink::connected, this, &WebUpload::onConnected);
    connect(&m_link, &ReplyLink::disconnected, this, &WebUpload::onDisconnected);
    connect(&m_link, &ReplyLink::readyRead, this, &WebUpload::onReadyRead);
    connect(&m_link, &ReplyLink::bytesSent, this, &WebUpload::bytesSent);
    connect(&m_link, &ReplyLink::bytesReceived, this, &WebUpload::bytesReceived);
}

bool WebUpload::start(const QString &host, const QByteArray &image)
{
    if (host.trimmed().isEmpty()) {
        emit reported(Event::NoHost);
        return false;
    }
    emit starting();
    m_closingEarlier = true;
    m_link.close();
    m_closingEarlier = false;
    m_link.stopReplyTimer();
    setTransferring(false);
    m_host = host;
    m_image = image;
    m_imageSize = image.size();
    m_confirmed = 0;
    m_linkUp = false;
    // Set before open(), since onConnecting() and onDisconnected() report nothing while it is
    // false.
    m_running = true;
    m_link.open(host, WebUpPort);
    return true;
}

bool WebUpload::isConnected() const
{
    return m_link.isConnected();
}

void WebUpload::onConnecting()
{
    if (m_running)
        emit reported(Event::Connecting);
}

void WebUpload::onConnected()
{
    if (!m_running) {
        m_link.close();
        return;
    }
    m_linkUp = true;
    setTransferring(true);
    emit reported(Event::Connected);
    m_link.send(webUpRequestFrame());
    m_link.keepAlive();
}

void WebUpload::onDisconnected()
{
    if (m_closingEarlier || !m_running)
        return;
    // A connection that failed or broke ends the upgrade.
    finish();
    // finish() leaves m_linkUp alone, so it still tells a broken link from one that was never
    // made.
    emit reported(m_linkUp ? Event::LinkLost : Event::ConnectFailed);
}

void WebUpload::onReadyRead()
{
    const QByteArray data = m_link.receive();
    if (!m_running)
        return;
    const WebUpReply reply = decodeWebUpReply(data);
    // The timer keeps running here, so bytes that are no reply cannot put off the time-out.
    if (reply.kind == WebUpReply::Ignored)
        return;
    m_link.stopReplyTimer();
    if (reply.kind == WebUpReply::Acknowledge) {
        const WebUpBlock done = webUpBlockAt(reply.block, m_imageSize);
        // qMax keeps the count from falling when an earlier block is acknowledged again.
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
    m_link.send(webUpBlockFrame(number, QByteArrayView(m_image).sliced(block.offset, block.length)));
}

void WebUpload::replyTimedOut()
{
    m_link.stopReplyTimer();
    if (!m_running)
        return;
    // Before close(): with m_running false, the disconnect is not reported as LinkLost on top of
    // TimedOut.
    finish();
    m_link.close();
    emit reported(Event::TimedOut);
}

void WebUpload::finish()
{
    m_running = false;
    m_image.clear();
    m_link.stopReplyTimer();
    setTransferring(false);
    emit progressChanged(0);
}

void WebUpload::setTransferring(bool transferring)
{
    if (m_transferring == transferring)
        return;
    // Stored before the signal, so a slot that asks isTransferring() gets the new value.
    m_transferring = transferring;
    emit transferringChanged(transferring);
}
