#pragma once
// The seam to the MQTT broker: the bridge talks to this, the program hands in
// libmosquitto behind it, the tests a fake. One connection at a time; the
// owner decides when to connect again. Everything goes out with QoS 1.

#include <QByteArray>
#include <QObject>
#include <QString>

class MqttClient : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The last will: published by the broker when the connection dies.
    virtual void setWill(const QString &topic, const QByteArray &payload, bool retain) = 0;
    // Starts a connect; connected or connectionLost follows.
    virtual void connectToBroker() = 0;
    virtual void disconnectFromBroker() = 0;
    virtual bool isConnected() const = 0;
    // False when the message could not even be queued (no connection).
    virtual bool publish(const QString &topic, const QByteArray &payload, bool retain) = 0;
    virtual bool subscribe(const QString &filter) = 0;

signals:
    void connected();
    // A connect that failed or a connection that ended, with the reason.
    void connectionLost(const QString &reason);
    // retained: the broker kept it (a subscription brought it), not sent now.
    void messageReceived(const QString &topic, const QByteArray &payload, bool retained);
    // What the library has to say (errors always, the rest for --verbose).
    void logMessage(const QString &text, bool error);
};
