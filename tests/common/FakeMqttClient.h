#pragma once
// A stand-in for the MQTT broker connection: it records what the bridge
// publishes and subscribes to, and lets a test connect, drop the connection
// and deliver messages. Nothing here touches a network.

#include "MqttClient.h"

#include <QList>
#include <QStringList>

class FakeMqttClient : public MqttClient
{
public:
    struct Published
    {
        QString topic;
        QByteArray payload;
        bool retain = false;
    };

    void setWill(const QString &topic, const QByteArray &payload, bool retain) override
    {
        willTopic = topic;
        willPayload = payload;
        willRetain = retain;
    }
    void connectToBroker() override { ++connects; }
    void disconnectFromBroker() override { m_connected = false; }
    bool isConnected() const override { return m_connected; }
    bool publish(const QString &topic, const QByteArray &payload, bool retain) override
    {
        if (!m_connected)
            return false;
        published << Published{topic, payload, retain};
        return true;
    }
    bool subscribe(const QString &filter) override
    {
        if (!m_connected)
            return false;
        subscriptions << filter;
        return true;
    }

    // The broker accepted the connect.
    void accept()
    {
        m_connected = true;
        emit connected();
    }
    void drop(const QString &reason = QStringLiteral("connection lost"))
    {
        m_connected = false;
        emit connectionLost(reason);
    }
    void deliver(const QString &topic, const QByteArray &payload, bool retained = false)
    {
        emit messageReceived(topic, payload, retained);
    }

    // The last payload published on topic; a null array when none was.
    QByteArray last(const QString &topic) const
    {
        for (auto it = published.crbegin(); it != published.crend(); ++it) {
            if (it->topic == topic)
                return it->payload.isNull() ? QByteArray("") : it->payload;
        }
        return QByteArray();
    }
    int count(const QString &topic) const
    {
        int n = 0;
        for (const Published &p : published)
            n += p.topic == topic;
        return n;
    }
    QStringList topics() const
    {
        QStringList out;
        for (const Published &p : published)
            out << p.topic;
        return out;
    }

    QList<Published> published;
    QStringList subscriptions;
    QString willTopic;
    QByteArray willPayload;
    bool willRetain = false;
    int connects = 0;

private:
    bool m_connected = false;
};
