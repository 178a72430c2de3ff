#pragma once
// The non-blocking TCP client of the main window. Events arrive on the GUI
// thread in the order connecting, connect, then read events, and disconnect
// or error; nothing here ever waits.

#include <QByteArray>
#include <QObject>
#include <QString>

class ClientSocket : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ClientSocket() override = default;

    QString host() const { return m_host; }
    void setHost(const QString &host) { m_host = host; }
    quint16 port() const { return m_port; }
    void setPort(quint16 port) { m_port = port; }

    // Starts connecting to Host:Port; Connecting is raised first.
    virtual void open() = 0;
    // Drops the connection; Disconnect is raised when one was open.
    virtual void close() = 0;
    // Connecting or connected.
    virtual bool isActive() const = 0;
    virtual bool isConnected() const = 0;

    // Queues the bytes; the count accepted, or -1 when not connected.
    virtual qint64 sendBuf(const QByteArray &bytes) = 0;
    virtual qint64 receiveLength() const = 0;
    // Every byte pending now.
    virtual QByteArray receiveBuf() = 0;
    // Keep-alive on the open socket: on/off, idle time and probe interval in
    // milliseconds (rounded to what the platform can do). True when all took.
    virtual bool setKeepAlive(quint32 onOff, int keepAliveTime, int keepAliveInterval) = 0;

signals:
    void connecting();
    void connected();
    void disconnected();
    void readyRead();
    void errorOccurred(int errorCode);

private:
    QString m_host;
    quint16 m_port = 0;
};
