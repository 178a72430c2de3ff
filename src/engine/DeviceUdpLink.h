#pragma once
// The UDP side of the device protocol: the endpoint with its two bindings
// (1901 for the controllers, 48899 for the modules of the other family),
// sends with the 3000 ms reply time-out, and every datagram handed on by the
// port it came from, with the interface it came in on. The tool's own
// broadcasts come back to it; datagrams from any local address are dropped
// here.

#include "UdpEndpoint.h"
#include "protocol/Conversions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>

class QHostAddress;

class DeviceUdpLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int ReplyTimeoutMs = 3000;

    explicit DeviceUdpLink(std::unique_ptr<UdpEndpoint> endpoint, QObject *parent = nullptr);
    ~DeviceUdpLink() override;

    // Binds both ports anew; false when one is taken (later sends retry).
    bool open();
    bool isOpen() const;

    // One datagram; false with errorString() when it could not leave.
    bool send(const QString &address, quint16 port, const QByteArray &bytes);
    // A general frame of the configuration protocol to 255.255.255.255:1901;
    // it starts the reply time-out.
    bool sendParamFrame(quint8 command, const Bytes6 &mac, const Bytes6 &userName, const Bytes6 &password,
                        QByteArrayView payload = {});
    // A datagram that is neither traced nor timed (the module keyword).
    void sendQuietly(const QString &address, quint16 port, const QByteArray &bytes);
    QString errorString() const { return m_error; }
    // Why the last send failed: NoNetwork when no interface was up for a
    // broadcast, which the window tells apart from a socket's error.
    UdpEndpoint::SendFailure sendFailure() const { return m_failure; }

    // The network interfaces to search and listen on, by name; empty (the
    // default) means all of them.
    void setInterfaces(const QStringList &names) { m_endpoint->setInterfaces(names); }

    // Learns this computer's addresses again (at open and at each search).
    void refreshLocalAddresses();
    // See UdpEndpoint::markBacklog and hasBacklog.
    bool markBacklog() { return m_endpoint->markBacklog(); }
    bool hasBacklog() const { return m_endpoint->hasBacklog(); }

    bool replyTimerActive() const { return m_replyTimer.isActive(); }
    // The awaited reply came by other means (or no longer matters).
    void stopReplyTimer() { m_replyTimer.stop(); }

public slots:
    // The reply timer's end; public so that tests need not wait for it.
    void replyTimedOut();

signals:
    // Before a send is tried, and once it left (peer as "address:port").
    void sending();
    void bytesSent(const QByteArray &bytes, const QString &peer);
    // A datagram from a controller's port 1901 (the reply timer is stopped)
    // or from a module's port 48899, peer as dotted text, interfaceName as
    // the endpoint gave it (empty when unknown).
    void controllerDatagram(const QByteArray &bytes, const QString &peer, const QString &interfaceName);
    void moduleDatagram(const QByteArray &bytes, const QString &peer, const QString &interfaceName);
    void timedOut();
    // The datagrams that markBacklog() took were all handed on.
    void backlogPassed();

private:
    void onDatagram(const QByteArray &bytes, const QHostAddress &peer, quint16 peerPort, const QString &interfaceName);

    std::unique_ptr<UdpEndpoint> m_endpoint;
    QTimer m_replyTimer{this};
    QSet<QString> m_localAddresses;
    QString m_error;
    UdpEndpoint::SendFailure m_failure = UdpEndpoint::SendFailure::None;
};
