#include "WebUpload.h"

#include "ClientSocket.h"
#include "TrafficLogLine.h"
#include "protocol/uploadframes.h"

WebUpload::WebUpload(std::unique_ptr<ClientSocket> socket, QObject *parent)
    : QObject(parent), FSocket(std::move(socket))
{
    FReplyTimer.setObjectName(QStringLiteral("tmr_TCP_TimeOut"));
    FReplyTimer.setInterval(ReplyTimeoutMs);
    FReplyTimer.setTimerType(Qt::PreciseTimer);
    connect(&FReplyTimer, &QTimer::timeout, this, &WebUpload::replyTimedOut);
    connect(FSocket.get(), &ClientSocket::Connecting, this, &WebUpload::onConnecting);
    connect(FSocket.get(), &ClientSocket::Connect, this, &WebUpload::onConnected);
    connect(FSocket.get(), &ClientSocket::Disconnect, this, &WebUpload::onDisconnected);
    connect(FSocket.get(), &ClientSocket::Read, this, &WebUpload::onReadyRead);
    // A failed connect, send or read closes; the close reports the end.
    connect(FSocket.get(), &ClientSocket::Error, this, [this](int) { FSocket->Close(); });
}

WebUpload::~WebUpload()
{
    // No reports to a half-destroyed owner.
    FSocket->disconnect(this);
}

bool WebUpload::start(const QString &host, const QByteArray &image)
{
    if (host.trimmed().isEmpty()) {
        emit reported(Event::NoHost);
        return false;
    }
    emit starting();
    FClosingEarlier = true;
    FSocket->Close();
    FClosingEarlier = false;
    FReplyTimer.stop();
    setTransferring(false);
    FHost = host;
    FImage = image;
    FImageSize = image.size();
    FConfirmed = 0;
    FLinkUp = false;
    FRunning = true;
    FSocket->SetHost(host);
    FSocket->SetPort(WebUpPort);
    FSocket->Open();
    return true;
}

bool WebUpload::isConnected() const
{
    return FSocket->Connected();
}

void WebUpload::onConnecting()
{
    if (FRunning)
        emit reported(Event::Connecting);
}

void WebUpload::onConnected()
{
    if (!FRunning) {
        FSocket->Close();
        return;
    }
    FLinkUp = true;
    setTransferring(true);
    emit reported(Event::Connected);
    send(WebUpRequestFrame());
    // Idle 3 s, probes every second: a dead link ends as a disconnect.
    FSocket->SetKeepAlive(1, 3000, 1);
}

void WebUpload::onDisconnected()
{
    if (FClosingEarlier || !FRunning)
        return;
    // A connection that failed or broke ends the upgrade.
    finish();
    emit reported(FLinkUp ? Event::LinkLost : Event::ConnectFailed);
}

void WebUpload::onReadyRead()
{
    const QByteArray data = FSocket->ReceiveBuf();
    emit bytesReceived(data, TrafficPeer(FSocket->Host(), FSocket->Port()));
    if (!FRunning)
        return;
    const TWebUpReply reply = DecodeWebUpReply(data);
    if (reply.kind == TWebUpReply::Ignored)
        return;
    FReplyTimer.stop();
    if (reply.kind == TWebUpReply::Acknowledge) {
        const TWebUpBlock done = WebUpBlockAt(reply.block, FImageSize);
        if (!done.pastEnd)
            FConfirmed = qMax(FConfirmed, done.offset + done.length);
    }
    sendBlock(reply.nextBlock());
}

void WebUpload::sendBlock(quint16 number)
{
    // Without an image nothing goes out, and a stray acknowledgement is no
    // completed upgrade.
    if (FImage.isEmpty()) {
        finish();
        emit reported(Event::Failed);
        return;
    }
    const TWebUpBlock block = WebUpBlockAt(number, FImage.size());
    if (block.pastEnd) {
        finish();
        emit reported(Event::Completed);
        return;
    }
    emit progressChanged(block.percent);
    send(WebUpBlockFrame(number, QByteArrayView(FImage).sliced(block.offset, block.length)));
}

void WebUpload::send(const QByteArray &bytes)
{
    if (!FSocket->Connected())
        return;
    FSocket->SendBuf(bytes);
    if (!FReplyTimer.isActive())
        FReplyTimer.start();
    emit bytesSent(bytes, TrafficPeer(FSocket->Host(), FSocket->Port()));
}

void WebUpload::replyTimedOut()
{
    FReplyTimer.stop();
    if (!FRunning)
        return;
    finish();
    FSocket->Close();
    emit reported(Event::TimedOut);
}

void WebUpload::finish()
{
    FRunning = false;
    FImage.clear();
    FReplyTimer.stop();
    setTransferring(false);
    emit progressChanged(0);
}

void WebUpload::setTransferring(bool transferring)
{
    if (FTransferring == transferring)
        return;
    FTransferring = transferring;
    emit transferringChanged(transferring);
}
