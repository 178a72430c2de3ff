#pragma once
// The TCP I/O link to one controller: connect, the initial read sequence
// (counts, outputs, inputs, PWM), the reply time-out, keep-alive, the state
// the replies report, and the five I/O actions. Replies are matched by their
// code alone, never to a request. Status goes out as reports that the window
// turns into texts.

#include "ReplyLink.h"
#include "protocol/ioframes.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class ClientSocket;
struct IoReply;

class IoSession : public QObject
{
    Q_OBJECT
public:
    enum class LinkState { Closed, Connecting, Connected };
    Q_ENUM(LinkState)

    // What a reply (or the lack of one) said.
    struct Report
    {
        enum Kind {
            Failed,         // 00
            Busy,           // 7F
            OutputSwitched, // channel, on
            AllOn,
            AllOff,
            Inverted,
            OutputsRead,
            InputsRead,
            PwmDuty,        // channel, value = duty
            PwmFrequency,   // channel, value = frequency
            PwmRead,
            NoSuchChannel,  // a PWM reply for a channel the device did not report
            Counts,         // value = inputs, value2 = outputs
            CountsRefused,  // counts no configuration allows: value = inputs, value2 = outputs, channel = PWM
            Saved,
            TimedOut,
        };
        Kind kind = Failed;
        int channel = 0;    // from 1, as on the wire
        int value = 0;
        int value2 = 0;
        bool on = false;
    };

    // Why an action sent nothing.
    using Refusal = IoRefusal;
    enum class AllOutputs { On, Off, Invert };

    struct PwmChannel
    {
        int duty = 0;
        int frequency = 0;
    };

    static constexpr int ReplyTimeoutMs = 3000;
    // What a configuration may ask for, and so what a device may report.
    static constexpr int MaxInOut = 24;
    static constexpr int MaxPwm = 2;

    explicit IoSession(std::unique_ptr<ClientSocket> socket, QObject *parent = nullptr);

    // Closes any open link, then connects to host:port.
    void open(const QString &host, quint16 port);
    // Drops the link; Closed is reported when one was connecting or open.
    void close();

    LinkState linkState() const;
    bool isConnected() const;
    QString host() const;
    bool readSequenceRunning() const { return m_readChain; }
    bool replyTimerActive() const { return m_link.replyTimerActive(); }

    int outputCount() const { return int(m_outputs.size()); }
    int inputCount() const { return int(m_inputs.size()); }
    int pwmCount() const { return int(m_pwm.size()); }
    // Output or input at index (from 0); off when there is none.
    bool output(int index) const { return index >= 0 && index < m_outputs.size() && m_outputs.at(index); }
    bool input(int index) const { return index >= 0 && index < m_inputs.size() && m_inputs.at(index); }
    PwmChannel pwm(int index) const { return index >= 0 && index < m_pwm.size() ? m_pwm.at(index) : PwmChannel{}; }

    // The counts to act on until a device reports its own (the panels the
    // window shows before any device answered); all channels off.
    void assumeCounts(int outputs, int inputs, int pwms);

    // The actions. Checks come before any link test, so a refusal is
    // reported also with no device connected; without a link nothing goes out.
    Refusal configure(int inputs, int outputs, int pwms);
    void toggleOutput(int index);
    void switchOutput(int index, bool on);
    // Asks for the input states alone (outside the read sequence).
    void readInputs();
    // The same for the output states and the PWM channels.
    void readOutputs();
    void readPwm();
    void switchAllOutputs(AllOutputs action);
    void setPwmDuty(int index, int duty);
    Refusal setPwmFrequency(int index, int frequency);

public slots:
    // The reply timer's end; public so that tests need not wait for it.
    void replyTimedOut();

signals:
    void linkStateChanged(IoSession::LinkState state);
    // After the link came up and the first request of the read sequence left.
    void readSequenceStarted();
    // The read sequence got its last reply: counts and states are known.
    void readSequenceFinished();
    void report(const IoSession::Report &report);
    void countsChanged();
    void outputChanged(int index, bool on);
    void outputsChanged();
    void inputsChanged();
    void pwmDutyChanged(int index, int duty);
    void pwmFrequencyChanged(int index, int frequency);
    // Raw traffic, for the status line and the traffic window.
    // peer is the device as "address:port".
    void bytesSent(const QByteArray &bytes, const QString &peer);
    void bytesReceived(const QByteArray &bytes, const QString &peer);

private:
    void onConnecting();
    void onConnected();
    void onDisconnected();
    void onReadyRead();
    void handleReply(const IoReply &reply);
    bool setCounts(const IoReply &reply);
    void sendByte(quint8 value);
    void emitReport(Report::Kind kind, int channel = 0, int value = 0, int value2 = 0, bool on = false);

    ReplyLink m_link;
    bool m_readChain = false;
    QList<bool> m_outputs;
    QList<bool> m_inputs;
    QList<PwmChannel> m_pwm;
};

Q_DECLARE_METATYPE(IoSession::Report)
