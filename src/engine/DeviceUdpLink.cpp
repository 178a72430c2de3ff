/*
 * Sends datagrams through the endpoint and sorts incoming ones by the port they came from.
 * sendParamFrame() starts the reply timer, and the next datagram from another computer's
 * controller port stops it; otherwise timedOut goes out once. The local address set filters out
 * our own broadcasts, so it is refreshed before the ports are bound and, by Discovery, before the
 * search frame is sent.
 */
#include "DeviceUdpLink.h"

#include "TrafficLogLine.h"

#include "UdpEndpoint.h"
#include "protocol/udpframes.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace {

// An IPv4 peer may be reported in mapped form: ::ffff:a.b.c.d becomes a.b.c.d here, so one
// computer has one spelling in comparisons.
QString dottedText(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

} // namespace

DeviceUdpLink::DeviceUdpLink(std::unique_ptr<UdpEndpoint> endpoint, QObject *parent)
    : QObject(parent), m_endpoint(std::move(endpoint))
{
    m_replyTimer.setObjectName(QStringLiteral("tmr_UDP_TimeOut"));
    m_replyTimer.setInterval(ReplyTimeoutMs);
    m_replyTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_replyTimer, &QTimer::timeout, this, &DeviceUdpLink::replyTimedOut);
    connect(m_endpoint.get(), &UdpEndpoint::datagram, this, &DeviceUdpLink::onDatagram);
    connect(m_endpoint.get(), &UdpEndpoint::backlogPassed, this, &DeviceUdpLink::backlogPassed);
}

DeviceUdpLink::~DeviceUdpLink()
{
    // m_endpoint is declared first and so destroyed last; without this, a signal it sent while
    // going down would reach a link whose timer and address set are already gone.
    m_endpoint->disconnect(this);
}

bool DeviceUdpLink::open()
{
    refreshLocalAddresses();
    m_endpoint->close();
    const bool ok = m_endpoint->open({ParamPort, ModulePort});
    if (!ok) {
        m_error = m_endpoint->errorString();
        m_failure = UdpEndpoint::SendFailure::Socket;
    }
    return ok;
}

bool DeviceUdpLink::isOpen() const
{
    return m_endpoint->isOpen();
}

void DeviceUdpLink::refreshLocalAddresses()
{
    m_localAddresses.clear();
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    for (const QHostAddress &a : all)
        m_localAddresses.insert(dottedText(a));
}

bool DeviceUdpLink::send(const QString &address, quint16 port, const QByteArray &bytes)
{
    emit sending();
    if (!m_endpoint->sendTo(address, port, bytes)) {
        m_failure = m_endpoint->lastSendFailure();
        // An endpoint that cannot say why still failed.
        if (m_failure == UdpEndpoint::SendFailure::None)
            m_failure = UdpEndpoint::SendFailure::Socket;
        m_error = m_endpoint->errorString().isEmpty() ? QStringLiteral("UDP send to %1:%2 failed").arg(address).arg(port)
                                                    : m_endpoint->errorString();
        return false;
    }
    m_failure = UdpEndpoint::SendFailure::None;
    emit bytesSent(bytes, trafficPeer(address, port));
    return true;
}

bool DeviceUdpLink::sendParamFrame(quint8 command, const Bytes6 &mac, const Bytes6 &userName, const Bytes6 &password,
                                   QByteArrayView payload)
{
    // With frames sent at 0 ms and 500 ms and no answer, the time-out comes at 3000 ms, not 3500.
    const QByteArray frame = buildParamFrame(command, mac, userName, password, payload);
    // A running timer keeps counting from the first unanswered frame.
    if (!m_replyTimer.isActive())
        m_replyTimer.start();
    return send(QString::fromLatin1(BroadcastAddress), ParamPort, frame);
}

void DeviceUdpLink::sendQuietly(const QString &address, quint16 port, const QByteArray &bytes)
{
    // The result is dropped, so a failure here leaves m_error and m_failure as they were.
    m_endpoint->sendTo(address, port, bytes);
}

void DeviceUdpLink::replyTimedOut()
{
    // Stopped before the signal: the timer would repeat by itself, and a listener that sends a new
    // frame must find it inactive to get a full 3000 ms.
    m_replyTimer.stop();
    emit timedOut();
}

void DeviceUdpLink::onDatagram(const QByteArray &bytes, const QHostAddress &peer, quint16 peerPort,
                               const QString &interfaceName)
{
    const QString peerText = dottedText(peer);
    // Our own broadcasts come back to us.
    if (m_localAddresses.contains(peerText))
        return;
    if (peerPort == ParamPort) {
        m_replyTimer.stop();
        emit controllerDatagram(bytes, peerText, interfaceName);
    } else if (peerPort == ModulePort) {
        emit moduleDatagram(bytes, peerText, interfaceName);
    }
}
