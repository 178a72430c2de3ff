#pragma once
// The UDP endpoint of the main window: bindings on local ports (all local
// addresses), broadcast send through the first binding, and one signal per
// datagram received on any binding. Tests hand in a fake that records what
// was sent and injects what arrives.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class UdpEndpoint : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~UdpEndpoint() override = default;

    // Drops any bindings, then binds every port in order. On failure nothing
    // stays bound and the error text says which port failed.
    virtual bool Open(const QList<quint16> &ports) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual QString ErrorString() const = 0;

    // One datagram through the first binding. A closed endpoint first tries
    // to bind the ports of the last Open again. False when nothing was sent.
    virtual bool SendTo(const QString &host, quint16 port, const QByteArray &bytes) = 0;

signals:
    void Datagram(const QByteArray &bytes, const QHostAddress &peer, quint16 peerPort);
};
