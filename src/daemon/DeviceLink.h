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
#include <optional>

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

    // How the device answered a command.
    enum class CommandOutcome { Confirmed, Refused, NoAnswer };
    Q_ENUM(CommandOutcome)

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
    // Requests waiting for the wire, reads and commands.
    int queuedRequests() const { return int(m_queue.size()); }
    const IoSession &session() const { return m_session; }
    IoSession &session() { return m_session; }

    // Queues a command; false with the reason when it cannot be carried out
    // (offline, no such channel, queue full). Nothing goes out then.
    // ticket, when given, gets the number commandFinished reports it with.
    bool execute(const BridgeCommand &command, QString *error, quint64 *ticket = nullptr);

public slots:
    // The timers' ticks; public so that tests need not wait for them.
    void poll();
    void retry();
    void connectTimedOut();

signals:
    void onlineChanged(bool online);
    // Outputs, inputs or PWM as the session holds them may have changed.
    void statesChanged();
    // The device's reply to a command, its time-out, or the link lost first.
    void commandFinished(quint64 ticket, DeviceLink::CommandOutcome outcome);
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
        quint64 ticket = 0;
    };

    void onLinkState(IoSession::LinkState state);
    void onReport(const IoSession::Report &report);
    void onReadSequenceFinished();
    void enqueue(Request::Kind kind);
    void sendNext();
    void linkLost(const QString &why);
    void setOnline(bool online);
    void finishCommand(const IoSession::Report *report);

    IoSession m_session;
    QTimer m_pollTimer{this};
    QTimer m_retryTimer{this};
    QTimer m_connectTimer{this};
    QList<Request> m_queue;
    // The command on the wire, if the request there is one.
    std::optional<Request> m_sent;
    quint64 m_lastTicket = 0;
    QString m_address;
    quint16 m_port = 0;
    int m_retryMs = FirstRetryMs;
    int m_polls = 0;
    int m_timeouts = 0;
    bool m_running = false;
    bool m_online = false;
    bool m_waiting = false;
};
