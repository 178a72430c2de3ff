#include "DeviceUdpLink.h"

#include "TrafficLogLine.h"

#include "UdpEndpoint.h"
#include "protocol/udpframes.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace {

QString dottedText(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

} // namespace

DeviceUdpLink::DeviceUdpLink(std::unique_ptr<UdpEndpoint> endpoint, QObject *parent)
    : QObject(parent), FEndpoint(std::move(endpoint))
{
    FReplyTimer.setObjectName(QStringLiteral("tmr_UDP_TimeOut"));
    FReplyTimer.setInterval(ReplyTimeoutMs);
    FReplyTimer.setTimerType(Qt::PreciseTimer);
    connect(&FReplyTimer, &QTimer::timeout, this, &DeviceUdpLink::replyTimedOut);
    connect(FEndpoint.get(), &UdpEndpoint::Datagram, this, &DeviceUdpLink::onDatagram);
    connect(FEndpoint.get(), &UdpEndpoint::BacklogPassed, this, &DeviceUdpLink::backlogPassed);
}

DeviceUdpLink::~DeviceUdpLink()
{
    FEndpoint->disconnect(this);
}

bool DeviceUdpLink::open()
{
    refreshLocalAddresses();
    FEndpoint->Close();
    const bool ok = FEndpoint->Open({ParamPort, ModulePort});
    if (!ok) {
        FError = FEndpoint->ErrorString();
        FFailure = UdpEndpoint::SendFailure::Socket;
    }
    return ok;
}

bool DeviceUdpLink::isOpen() const
{
    return FEndpoint->IsOpen();
}

void DeviceUdpLink::refreshLocalAddresses()
{
    FLocalAddresses.clear();
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    for (const QHostAddress &a : all)
        FLocalAddresses.insert(dottedText(a));
}

bool DeviceUdpLink::send(const QString &address, quint16 port, const QByteArray &bytes)
{
    emit sending();
    if (!FEndpoint->SendTo(address, port, bytes)) {
        FFailure = FEndpoint->LastSendFailure();
        // An endpoint that cannot say why still failed.
        if (FFailure == UdpEndpoint::SendFailure::None)
            FFailure = UdpEndpoint::SendFailure::Socket;
        FError = FEndpoint->ErrorString().isEmpty() ? QStringLiteral("UDP send to %1:%2 failed").arg(address).arg(port)
                                                    : FEndpoint->ErrorString();
        return false;
    }
    FFailure = UdpEndpoint::SendFailure::None;
    emit bytesSent(bytes, TrafficPeer(address, port));
    return true;
}

bool DeviceUdpLink::sendParamFrame(quint8 command, const TBuf6 &mac, const TBuf6 &userName, const TBuf6 &password,
                                   QByteArrayView payload)
{
    const QByteArray frame = BuildParamFrame(command, mac, userName, password, payload);
    // A running timer keeps counting from the first unanswered frame.
    if (!FReplyTimer.isActive())
        FReplyTimer.start();
    return send(QString::fromLatin1(BroadcastAddress), ParamPort, frame);
}

void DeviceUdpLink::sendQuietly(const QString &address, quint16 port, const QByteArray &bytes)
{
    FEndpoint->SendTo(address, port, bytes);
}

void DeviceUdpLink::replyTimedOut()
{
    FReplyTimer.stop();
    emit timedOut();
}

void DeviceUdpLink::onDatagram(const QByteArray &bytes, const QHostAddress &peer, quint16 peerPort,
                               const QString &interfaceName)
{
    const QString peerText = dottedText(peer);
    // Our own broadcasts come back to us.
    if (FLocalAddresses.contains(peerText))
        return;
    if (peerPort == ParamPort) {
        FReplyTimer.stop();
        emit controllerDatagram(bytes, peerText, interfaceName);
    } else if (peerPort == ModulePort) {
        emit moduleDatagram(bytes, peerText, interfaceName);
    }
}
