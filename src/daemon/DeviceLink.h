#pragma once
// The I/O link to one device for the bridge: the engine's IoSession with
// its read sequence and keep-alive, a poll of the inputs every poll interval
// (outputs and PWM every tenth poll and after each command), one request on
// the wire at a time, and a lost link tried again after growing pauses.

#include "BridgeCommand.h"
#include "IoSession.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class ClientSocket;

class DeviceLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int FirstRetryMs = 1000;
    static constexpr int MaxRetryMs = 60000;
    static constexpr int ConnectTimeoutMs = 5000;
    // Unanswered requests in a row that count as a lost link.
    static constexpr int MaxTimeouts = 3;
    // Requests waiting for the wire; beyond it a command is refused.
    static constexpr int MaxQueued = 32;
    static constexpr int FullReadEvery = 10;

    DeviceLink(std::unique_ptr<ClientSocket> socket, int pollMs, QObject *parent = nullptr);

    // Connects to address:port and keeps the link up until stop().
    void start(const QString &address, quint16 port);
    void stop();
    QString address() const { return m_address; }
    // Connected and the read sequence done: counts and states are known.
    bool isOnline() const { return m_online; }
    // The pause before the next connect after a lost link.
    int retryDelayMs() const { return m_retryMs; }
    bool retryPending() const { return m_retryTimer.isActive(); }
    const IoSession &session() const { return m_session; }
    IoSession &session() { return m_session; }

    // Queues a command; false with the reason when it cannot be carried out
    // (offline, no such channel, queue full). Nothing goes out then.
    bool execute(const BridgeCommand &command, QString *error);

public slots:
    // The timers' ticks; public so that tests need not wait for them.
    void poll();
    void retry();
    void connectTimedOut();

signals:
    void onlineChanged(bool online);
    // Outputs, inputs or PWM as the session holds them may have changed.
    void statesChanged();
    // A line for the log (link up, lost, retries).
    void event(const QString &text);
    // Raw traffic, for --verbose.
    void bytesSent(const QByteArray &bytes, const QString &peer);
    void bytesReceived(const QByteArray &bytes, const QString &peer);

private:
    struct Request
    {
        enum Kind { ReadInputs, ReadOutputs, ReadPwm, Command };
        Kind kind = ReadInputs;
        BridgeCommand command;
    };

    void onLinkState(IoSession::LinkState state);
    void onReport(const IoSession::Report &report);
    void onReadSequenceFinished();
    void enqueue(Request::Kind kind);
    void sendNext();
    void linkLost(const QString &why);
    void setOnline(bool online);

    IoSession m_session;
    QTimer m_pollTimer{this};
    QTimer m_retryTimer{this};
    QTimer m_connectTimer{this};
    QList<Request> m_queue;
    QString m_address;
    quint16 m_port = 0;
    int m_retryMs = FirstRetryMs;
    int m_polls = 0;
    int m_timeouts = 0;
    bool m_running = false;
    bool m_online = false;
    bool m_waiting = false;
};
