#pragma once
// One Modbus TCP client of tarvexd: its socket in a libmodbus context of its
// own, read when the event loop says it is readable and only once a whole
// request is there, so that the library never waits. Replies may come later
// than the request (a write waits for the device) and in any order; the
// library echoes each one's transaction number.

#include "ModbusAnswer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <memory>

struct _modbus;
class ModbusRequestHandler;

class ModbusClientConnection : public QObject
{
    Q_OBJECT
public:
    // A request begun and not finished within this closes the connection.
    static constexpr int PartialRequestMs = 5000;
    // While a request is partial the socket stays readable: looked at again after this.
    static constexpr int PartialRecheckMs = 5;

    // Takes over the connected socket fd.
    ModbusClientConnection(int fd, const QString &peer, ModbusRequestHandler &handler,
                           int partialRequestMs = PartialRequestMs, QObject *parent = nullptr);
    ~ModbusClientConnection() override;

    QString peer() const { return m_peer; }
    bool isOpen() const { return m_ctx != nullptr; }

signals:
    // The client left or broke the protocol; the socket is closed.
    void closed(const QString &why);

private:
    void onReadable();
    void onAnswered(quint64 id, const ModbusAnswer &answer);
    void waitForRest();
    void shut(const QString &why);

    _modbus *m_ctx = nullptr;
    int m_fd = -1;
    QString m_peer;
    ModbusRequestHandler &m_handler;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_recheck;
    QElapsedTimer m_partialSince;
    int m_partialRequestMs;
    // Requests waiting for their answer, by the handler's id.
    QHash<quint64, QByteArray> m_waiting;
};
