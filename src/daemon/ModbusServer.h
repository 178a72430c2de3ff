#pragma once
// tarvexd's Modbus TCP server: listens where the configuration says, closes
// at once a client from outside "allow" and one past MaxClients (and logs
// it), and serves each other client on its own connection.

#include "DaemonConfig.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class ModbusClientConnection;
class ModbusRequestHandler;
class QTcpServer;

class ModbusServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxClients = 32;

    ModbusServer(const ModbusSettings &settings, ModbusRequestHandler &handler, QObject *parent = nullptr);
    ~ModbusServer() override;

    bool listen(QString *error);
    void close();
    // The port listened on (the one given, or the one the system chose for 0).
    quint16 port() const;
    int clientCount() const { return int(m_clients.size()); }
    bool allows(const QHostAddress &peer) const;
    // For the clients connected from now on.
    void setPartialRequestMs(int ms) { m_partialRequestMs = ms; }

signals:
    void logLine(const QString &line);

private:
    void accept(int fd);
    void drop(ModbusClientConnection *client);

    ModbusSettings m_settings;
    ModbusRequestHandler &m_handler;
    std::unique_ptr<QTcpServer> m_server;
    int m_partialRequestMs;
    std::vector<std::unique_ptr<ModbusClientConnection>> m_clients;
};
