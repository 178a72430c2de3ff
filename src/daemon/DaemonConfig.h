#pragma once
// What tarvexd's JSON configuration says, with the defaults of what it leaves out.

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

struct BrokerSettings
{
    QString url;
    QString host;
    quint16 port = 1883;
    bool tls = false;
    // Certificate checks off: only when the configuration says so.
    bool insecure = false;
    QString username;
    QString passwordFile;
    QString clientId = QStringLiteral("tarvexd");
    QString topicPrefix = QStringLiteral("tarvex");
    QString discoveryPrefix = QStringLiteral("homeassistant");
    QString caFile;
    QString clientCert;
    QString clientKey;

    // Without an "mqtt" block there is no broker: the Modbus front alone.
    bool enabled() const { return !url.isEmpty(); }
};

struct DeviceSettings
{
    QString mac;        // 12 lower-case hex digits, or empty
    QString address;    // dotted IPv4, or empty
    QString name;
    QString username;
    QString passwordFile;
    quint16 port = 8899;
    // The Modbus unit: the one configured, else its place in the list from 1.
    int unit = 0;
};

struct ModbusSettings
{
    static constexpr quint16 DefaultPort = 502;

    // Empty: no Modbus server.
    QString listen;
    QHostAddress host{QHostAddress::LocalHost};
    quint16 port = DefaultPort;
    // Subnets a client may connect from; empty: any.
    QList<QPair<QHostAddress, int>> allow;

    bool enabled() const { return !listen.isEmpty(); }
};

struct DaemonConfig
{
    static constexpr int DefaultPollMs = 1000;
    static constexpr int MinPollMs = 100;
    static constexpr int MaxPollMs = 60000;

    BrokerSettings mqtt;
    ModbusSettings modbus;
    int pollMs = DefaultPollMs;
    QList<DeviceSettings> devices;
    bool discover = false;
    // What was announced to Home Assistant, kept across restarts.
    QString stateFile;
};
