#pragma once
// The UDP endpoint of the main window: bindings on local ports (all local
// addresses), one signal per datagram received on any binding. A broadcast
// to 255.255.255.255 leaves once through every network interface that can
// carry it (a PC with two network cards reaches both networks); other sends
// go through the first binding. Tests hand in a fake that records what was
// sent and injects what arrives.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class UdpEndpoint : public QObject
{
    Q_OBJECT
public:
    // Why the last send left nothing on the wire.
    enum class SendFailure {
        None,
        // A socket could not be bound or refused the datagram.
        Socket,
        // A broadcast found no interface that is up and can carry it.
        NoNetwork,
    };
    Q_ENUM(SendFailure)

    using QObject::QObject;
    ~UdpEndpoint() override = default;

    // Drops any bindings, then binds every port in order. On failure nothing
    // stays bound and the error text says which port failed.
    virtual bool open(const QList<quint16> &ports) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QString errorString() const = 0;

    // One datagram; a broadcast counts as sent when at least one interface
    // took it. A closed endpoint first tries to bind the ports of the last
    // Open again. False when nothing was sent; lastSendFailure says why.
    virtual bool sendTo(const QString &host, quint16 port, const QByteArray &bytes) = 0;
    virtual SendFailure lastSendFailure() const = 0;

    // Takes what waits to be read now into a queue of the endpoint's own, so
    // that what arrives from here on can be told from it: a search asks
    // before its frame goes out, since nothing that waited before can answer
    // it. True when anything was waiting; backlogPassed follows once all of
    // it was delivered. The queue is handed on ahead of anything newer.
    virtual bool markBacklog() { return false; }
    // Datagrams wait: marked ones not yet delivered, or unread ones.
    virtual bool hasBacklog() const { return false; }

    // The interfaces to work on, by name; empty means all. Broadcasts leave
    // only through these, and datagrams that came in on another one (or on
    // one that cannot be told) are dropped.
    void setInterfaces(const QStringList &names) { m_interfaces = names; }
    const QStringList &interfaces() const { return m_interfaces; }

signals:
    // interfaceName: the interface the datagram came in on; empty when the
    // system did not say.
    void datagram(const QByteArray &bytes, const QHostAddress &peer, quint16 peerPort, const QString &interfaceName);
    // Every datagram that markBacklog took was delivered.
    void backlogPassed();

protected:
    // Hands a received datagram on unless the interface limit drops it.
    void deliver(const QByteArray &bytes, const QHostAddress &peer, quint16 peerPort, const QString &interfaceName);

private:
    QStringList m_interfaces;
};
