#pragma once
// The web page upgrade of one device: its own connection to port 1902, the
// request, one 512-byte block after each acknowledgement, and the reply
// time-out. It never touches the I/O connection; it reports what happens as
// events and progress, and the window turns them into texts.

#include "ReplyLink.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class ClientSocket;

class WebUpload : public QObject
{
    Q_OBJECT
public:
    enum class Event {
        Connecting,    // the connection is being made
        Connected,     // the request went out; blocks follow the device's ready
        ConnectFailed, // the connection could not be made; the upgrade has ended
        LinkLost,      // the connection closed or broke before the last acknowledgement; ended
        Completed,     // the last block was acknowledged; the connection stays open
        TimedOut,      // no reply in time; the connection is closed
        Failed,        // nothing to send (no image); ended without a text of its own
        NoHost,        // start refused: no address to connect to
    };
    Q_ENUM(Event)

    static constexpr int ReplyTimeoutMs = 3000;

    explicit WebUpload(std::unique_ptr<ClientSocket> socket, QObject *parent = nullptr);

    // Drops any earlier upgrade connection and connects to host; image is
    // what goes out once the device is ready. False for an empty host.
    bool start(const QString &host, const QByteArray &image);

    // From start until it completes, fails or times out.
    bool isRunning() const { return m_running; }
    // The device took the request: blocks are going out.
    bool isTransferring() const { return m_transferring; }
    bool replyTimerActive() const { return m_link.replyTimerActive(); }
    // The upgrade connection is up (it stays up after a completed upgrade).
    bool isConnected() const;
    QString host() const { return m_host; }
    // Of the image of the last start: its size, and how many of its bytes
    // the device acknowledged (kept after the end, for the report).
    qint64 imageSize() const { return m_imageSize; }
    qint64 confirmedBytes() const { return m_confirmed; }

public slots:
    // The reply timer's end; public so that tests need not wait for it.
    void replyTimedOut();

signals:
    // A start was accepted; the connection opens right after.
    void starting();
    void reported(WebUpload::Event event);
    // Percent of the image sent, 0 when the upgrade ends.
    void progressChanged(int percent);
    void transferringChanged(bool transferring);
    // Raw traffic on the upgrade connection, for the traffic window.
    // peer is the device as "address:port".
    void bytesSent(const QByteArray &bytes, const QString &peer);
    void bytesReceived(const QByteArray &bytes, const QString &peer);

private:
    void onConnecting();
    void onConnected();
    void onDisconnected();
    void onReadyRead();
    void sendBlock(quint16 number);
    // Back to idle: no transfer, bar at 0, timer stopped.
    void finish();
    void setTransferring(bool transferring);

    ReplyLink m_link;
    QString m_host;
    QByteArray m_image;
    qint64 m_imageSize = 0;
    qint64 m_confirmed = 0;
    bool m_running = false;
    bool m_linkUp = false; // this run's connection was made
    bool m_transferring = false;
    // Our own close of an earlier connection is no report.
    bool m_closingEarlier = false;
};
