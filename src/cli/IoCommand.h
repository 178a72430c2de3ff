#pragma once
// tarvexctl io: the I/O link to one controller. It connects, runs the read
// sequence (counts, outputs, inputs, PWM), does one action and reports the
// states the device gave back; watch polls the inputs and reports each
// change until it is interrupted.

#include "DeviceCommand.h"
#include "IoSession.h"

#include <QJsonArray>
#include <QList>
#include <QTimer>

#include <optional>

struct IoRequest
{
    enum class Action { Status, Output, All, Pwm, Configure, Watch };
    Action action = Action::Status;
    int channel = 0; // from 1
    bool on = false;
    IoSession::AllOutputs all = IoSession::AllOutputs::Off;
    std::optional<int> duty;
    std::optional<int> frequency;
    int outputs = 0;
    int inputs = 0;
    int pwms = 0;
    int intervalMs = 500;
};

class IoCommand : public DeviceCommand
{
    Q_OBJECT
public:
    static constexpr int ConnectTimeoutMs = 5000;

    IoCommand(CtlContext &context, const DeviceTarget &target, const IoRequest &request, QObject *parent = nullptr);
    void interrupt() override;

protected:
    void run(const DeviceFinder::Found &device) override;
    bool addressSuffices() const override { return true; }

private:
    void onLinkState(IoSession::LinkState state);
    void onReport(const IoSession::Report &report);
    void act();
    void nextPwmStep();
    void onInputs();
    void succeed();
    void failWith(ExitCode code, const QString &error);
    CommandResult stateResult() const;

    IoRequest m_request;
    IoSession *m_io = nullptr;
    QString m_address;
    QTimer m_connectTimer{this};
    QTimer m_pollTimer{this};
    bool m_connected = false;
    bool m_acting = false;
    // Kinds of report that complete the action.
    QList<IoSession::Report::Kind> m_awaited;
    QList<bool> m_lastInputs;
    QJsonArray m_changes;
};
