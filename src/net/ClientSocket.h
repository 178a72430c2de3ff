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

    QString Host() const { return FHost; }
    void SetHost(const QString &host) { FHost = host; }
    quint16 Port() const { return FPort; }
    void SetPort(quint16 port) { FPort = port; }

    // Starts connecting to Host:Port; Connecting is raised first.
    virtual void Open() = 0;
    // Drops the connection; Disconnect is raised when one was open.
    virtual void Close() = 0;
    // Connecting or connected.
    virtual bool Active() const = 0;
    virtual bool Connected() const = 0;

    // Queues the bytes; the count accepted, or -1 when not connected.
    virtual qint64 SendBuf(const QByteArray &bytes) = 0;
    virtual qint64 ReceiveLength() const = 0;
    // Every byte pending now.
    virtual QByteArray ReceiveBuf() = 0;
    // Keep-alive on the open socket: on/off, idle time and probe interval in
    // milliseconds (rounded to what the platform can do). True when all took.
    virtual bool SetKeepAlive(quint32 OnOff, int KeepAliveTime, int KeepAliveInterval) = 0;

signals:
    void Connecting();
    void Connect();
    void Disconnect();
    void Read();
    void Error(int ErrorCode);

private:
    QString FHost;
    quint16 FPort = 0;
};
