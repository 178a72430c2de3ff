/*
 * Joins the engine's UDP, I/O and upgrade traffic into one signal: attach() ties each source to
 * record() with its direction tag, and record() adds the time and emits the frame without storing
 * it.
 */
#include "TrafficRecorder.h"

#include "DeviceEngine.h"
#include "protocol/udpframes.h"

// An empty clock is replaced here, because calling an empty std::function in record() would throw.
TrafficRecorder::TrafficRecorder(QObject *parent, Clock clock)
    : QObject(parent), m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

// A second call with the same engine would record each frame twice.
void TrafficRecorder::attach(DeviceEngine &engine)
{
    connect(&engine.udpLink(), &DeviceUdpLink::bytesSent, this,
            [this](const QByteArray &bytes, const QString &peer) { record(bytes, TagUDPSend, peer); });
    connect(&engine.udpLink(), &DeviceUdpLink::controllerDatagram, this,
            [this](const QByteArray &bytes, const QString &peer) {
                record(bytes, TagUDPReceive, trafficPeer(peer, ParamPort));
            });
    const auto sent = [this](const QByteArray &bytes, const QString &peer) { record(bytes, TagTCPSend, peer); };
    const auto received = [this](const QByteArray &bytes, const QString &peer) {
        record(bytes, TagTCPReceive, peer);
    };
    connect(&engine.ioSession(), &IoSession::bytesSent, this, sent);
    connect(&engine.ioSession(), &IoSession::bytesReceived, this, received);
    connect(&engine.upload(), &WebUpload::bytesSent, this, sent);
    connect(&engine.upload(), &WebUpload::bytesReceived, this, received);
}

void TrafficRecorder::record(const QByteArray &bytes, int tag, const QString &peer)
{
    emit recorded(TrafficFrame{m_clock(), tag, peer, bytes});
}
