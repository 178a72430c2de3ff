#pragma once
// A TCP client socket and the time-out of the replies to what goes out on
// it, as the I/O link and the web upgrade both use them. The socket's
// events pass on as signals; a failed connect, send or read closes it, and
// the close reports the end. A send starts the reply timer unless it runs,
// so the wait counts from the first unanswered request; the owner stops it
// when a reply counts.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class ClientSocket;

class ReplyLink : public QObject
{
    Q_OBJECT
public:
    ReplyLink(std::unique_ptr<ClientSocket> socket, int replyTimeoutMs, QObject *parent = nullptr);
    ~ReplyLink() override;

    // Connects to host:port; an open connection is the caller's to close first.
    void open(const QString &host, quint16 port);
    void close();
    bool isActive() const;
    bool isConnected() const;
    QString host() const;
    quint16 port() const;

    // Without a connection nothing goes out and the timer stays as it is.
    void send(const QByteArray &bytes);
    // Every byte that has arrived, reported as received.
    QByteArray receive();
    // Idle 3 s, probes every second: a dead link ends as a disconnect.
    void keepAlive();

    bool replyTimerActive() const { return m_replyTimer.isActive(); }
    void stopReplyTimer() { m_replyTimer.stop(); }

signals:
    void connecting();
    void connected();
    void disconnected();
    void readyRead();
    // The reply timer ran out; it repeats until the owner stops it.
    void timedOut();
    // peer is the device as "address:port".
    void bytesSent(const QByteArray &bytes, const QString &peer);
    void bytesReceived(const QByteArray &bytes, const QString &peer);

private:
    QString peer() const;

    std::unique_ptr<ClientSocket> m_socket;
    QTimer m_replyTimer{this};
};
