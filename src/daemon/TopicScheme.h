#pragma once
// The topics of the bridge and its devices under the topic prefix, the Home
// Assistant discovery topics under the discovery prefix, and the reading of
// command topics and payloads. mac is always 12 lower-case hex digits.

#include "BridgeCommand.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class TopicScheme
{
public:
    TopicScheme(const QString &topicPrefix, const QString &discoveryPrefix, const QString &clientId);

    QString bridgeStatus() const;
    QString availability(const QString &mac) const;
    QString info(const QString &mac) const;
    QString output(const QString &mac, int n) const;
    QString outputSet(const QString &mac, int n) const;
    QString input(const QString &mac, int n) const;
    QString pwmDuty(const QString &mac, int ch) const;
    QString pwmFrequency(const QString &mac, int ch) const;
    QString allOutputsSet(const QString &mac) const;
    // Where Home Assistant says it (re)started.
    QString homeAssistantStatus() const;

    // component is switch, binary_sensor or number; object e.g. "output_3".
    QString discoveryConfig(const QString &component, const QString &mac, const QString &object) const;

    // What the bridge subscribes to.
    QStringList subscriptions() const;

    struct Parsed
    {
        std::optional<BridgeCommand> command;
        // Why the message is no command (empty with a command).
        QString error;
    };
    // A message on a command topic; the channel is not checked against a
    // device here, only that it is a number from 1.
    Parsed parseCommand(const QString &topic, const QByteArray &payload) const;

    QString topicPrefix() const { return m_prefix; }
    QString clientId() const { return m_clientId; }

private:
    QString m_prefix;
    QString m_discoveryPrefix;
    QString m_clientId;
};
