/*
 * Carries out one I/O action over the engine's IoSession, driven by that session's signals. run
 * opens the link, the end of the read sequence starts act, and act sends the request and notes in
 * m_awaited which reports will complete it. onReport then ends the command or, for PWM, sends the
 * next step. Watch has no awaited report: it polls until interrupt. succeed and failWith both stop
 * the timers and detach from the session before closing it, and do nothing once the command is
 * finished.
 */
#include "IoCommand.h"

#include "CtlContext.h"
#include "DeviceEngine.h"
#include "lang/StatusTexts.h"

#include <QDateTime>

namespace {

QJsonArray boolArray(const QList<bool> &states)
{
    QJsonArray a;
    for (bool s : states)
        a.append(s);
    return a;
}

// Channels are numbered from 1, so the states on, off give "1:" with the on text and "2:" with the
// off text. The title is padded to 9 characters to align the outputs, inputs and pwm lines; an
// empty list shows as "-".
QString statesLine(const QString &title, const QList<bool> &states, const CtlTexts &texts)
{
    QStringList parts;
    for (int i = 0; i < states.size(); ++i)
        parts << QStringLiteral("%1:%2").arg(i + 1).arg(texts.text(states.at(i) ? "lang_Cli_On" : "lang_Cli_Off"));
    return QStringLiteral("%1 %2").arg(title + QLatin1Char(':'), -9).arg(parts.isEmpty() ? QStringLiteral("-") : parts.join(QLatin1Char(' ')));
}

} // namespace

IoCommand::IoCommand(CtlContext &context, const DeviceTarget &target, const IoRequest &request, QObject *parent)
    : DeviceCommand(context, target, parent), m_request(request)
{
    // Runs once per command: unless Connected stops it within ConnectTimeoutMs, the command fails
    // as NotFound.
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        failWith(ExitCode::NotFound, text("lang_Cli_ConnectFailed").arg(m_address).arg(this->context().ioPort));
    });
    // A tick is skipped while the session's reply timer runs, so a slow device is not sent a
    // second read on top of an unanswered request.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (m_io && !m_io->replyTimerActive())
            m_io->readInputs();
    });
}

void IoCommand::run(const DeviceFinder::Found &device)
{
    m_address = device.address;
    m_io = &context().engine().ioSession();
    // The signals are connected and the timer started before open, so a state change raised during
    // open already finds its handler and a timer to stop.
    connect(m_io, &IoSession::linkStateChanged, this, &IoCommand::onLinkState);
    connect(m_io, &IoSession::readSequenceFinished, this, &IoCommand::act);
    connect(m_io, &IoSession::report, this, &IoCommand::onReport);
    connect(m_io, &IoSession::inputsChanged, this, &IoCommand::onInputs);
    m_connectTimer.start(ConnectTimeoutMs);
    m_io->open(m_address, context().ioPort);
}

void IoCommand::onLinkState(IoSession::LinkState state)
{
    if (state == IoSession::LinkState::Connected) {
        m_connected = true;
        m_connectTimer.stop();
    } else if (state == IoSession::LinkState::Closed) {
        // The same Closed state means two things: after Connected the link was lost, before it the
        // connection never came about.
        if (m_connected)
            failWith(ExitCode::NotFound, text("lang_Cli_LinkLost").arg(m_address));
        else
            failWith(ExitCode::NotFound, text("lang_Cli_ConnectFailed").arg(m_address).arg(context().ioPort));
    }
}

void IoCommand::onReport(const IoSession::Report &r)
{
    using K = IoSession::Report::Kind;
    // These four kinds end the command at any stage, also during the read sequence or a watch, so
    // they are handled before the check for awaited kinds.
    switch (r.kind) {
    case K::Failed:
        failWith(ExitCode::DeviceError, text("lang_Cli_IoFailed"));
        return;
    case K::Busy:
        failWith(ExitCode::DeviceError, text("lang_Cli_IoBusy"));
        return;
    case K::TimedOut:
        failWith(ExitCode::NotFound, text("lang_Cli_TimedOut").arg(IoSession::ReplyTimeoutMs));
        return;
    case K::CountsRefused:
        failWith(ExitCode::DeviceError, text("lang_Cli_CountsRefused").arg(r.value).arg(r.value2).arg(r.channel));
        return;
    default:
        break;
    }
    // Reports that come before the action has begun, or of a kind it does not wait for, must not
    // complete it. During a watch m_awaited is empty, so no report ends it as a success.
    if (!m_acting || !m_awaited.contains(r.kind))
        return;
    if (m_request.action == IoRequest::Action::Pwm) {
        // Takes the finished step off the list; nextPwmStep then sends what is left or succeeds.
        m_awaited.removeOne(r.kind);
        nextPwmStep();
        return;
    }
    succeed();
}

void IoCommand::act()
{
    // The read sequence may finish more than once; only the first time starts the action,
    // otherwise an invert could be sent twice.
    if (m_acting)
        return;
    m_acting = true;
    using K = IoSession::Report::Kind;
    const auto usage = [this](const QString &error) { failWith(ExitCode::Usage, error); };
    switch (m_request.action) {
    case IoRequest::Action::Status:
        succeed();
        return;
    case IoRequest::Action::Output:
        // The parser knows only a general limit; the real count is known after the read sequence.
        // With 8 outputs, channel 9 is refused here and channel 8 goes to the session as index 7.
        if (m_request.channel < 1 || m_request.channel > m_io->outputCount()) {
            usage(text("lang_Cli_NoSuchOutput").arg(m_request.channel).arg(m_io->outputCount()));
            return;
        }
        m_awaited = {K::OutputSwitched};
        m_io->switchOutput(m_request.channel - 1, m_request.on);
        return;
    case IoRequest::Action::All:
        m_awaited = {m_request.all == IoSession::AllOutputs::On    ? K::AllOn
                    : m_request.all == IoSession::AllOutputs::Off ? K::AllOff
                                                                 : K::Inverted};
        m_io->switchAllOutputs(m_request.all);
        return;
    case IoRequest::Action::Pwm:
        if (m_request.channel < 1 || m_request.channel > m_io->pwmCount()) {
            usage(text("lang_Cli_NoSuchPwm").arg(m_request.channel).arg(m_io->pwmCount()));
            return;
        }
        // Duty is queued before frequency. With duty 40 and frequency 1000 the list is PwmDuty,
        // PwmFrequency, and each report removes its own kind. With neither option the list is
        // empty and the command just reports the states.
        if (m_request.duty)
            m_awaited << K::PwmDuty;
        if (m_request.frequency)
            m_awaited << K::PwmFrequency;
        nextPwmStep();
        return;
    case IoRequest::Action::Configure: {
        // Inputs are passed before outputs here, while the command line names outputs first. A
        // refusal comes back at once as the return value, so no report is awaited for it.
        const IoSession::Refusal refusal = m_io->configure(m_request.inputs, m_request.outputs, m_request.pwms);
        if (refusal != IoSession::Refusal::None) {
            usage(text(statusTextKey(refusal)));
            return;
        }
        m_awaited = {K::Saved};
        return;
    }
    case IoRequest::Action::Watch:
        // The states from the read sequence are the baseline: they are shown once, and later only
        // differences from them count as changes. The timer starts last because onInputs ignores
        // everything until it is active.
        m_lastInputs.clear();
        for (int i = 0; i < m_io->inputCount(); ++i)
            m_lastInputs << m_io->input(i);
        emit note(statesLine(QStringLiteral("inputs"), m_lastInputs, context().texts()));
        m_pollTimer.start(m_request.intervalMs);
        return;
    }
}

// Sends the step at the head of m_awaited, or succeeds when none is left. The optionals can be
// dereferenced because act queues a kind only when its value is present.
void IoCommand::nextPwmStep()
{
    using K = IoSession::Report::Kind;
    const int index = m_request.channel - 1;
    if (m_awaited.isEmpty()) {
        succeed();
    } else if (m_awaited.first() == K::PwmDuty) {
        m_io->setPwmDuty(index, *m_request.duty);
    } else {
        // Unlike the duty call, this one can refuse the value on the spot; the command then ends
        // as a usage error instead of waiting for a report.
        const IoSession::Refusal refusal = m_io->setPwmFrequency(index, *m_request.frequency);
        if (refusal != IoSession::Refusal::None)
            failWith(ExitCode::Usage, text(statusTextKey(refusal)));
    }
}

// Compares each input with the last state seen and records one change per difference: from off, on
// to on, on gives a single change for input 1. An input that flips and returns between two reads
// leaves no trace.
void IoCommand::onInputs()
{
    if (m_request.action != IoRequest::Action::Watch || !m_pollTimer.isActive())
        return;
    // Bounded by both sizes, so an input count that differs from the baseline's cannot index past
    // m_lastInputs.
    for (int i = 0; i < m_io->inputCount() && i < m_lastInputs.size(); ++i) {
        const bool now = m_io->input(i);
        if (now == m_lastInputs.at(i))
            continue;
        m_lastInputs[i] = now;
        m_changes.append(QJsonObject{{QStringLiteral("input"), i + 1},
                                    {QStringLiteral("on"), now},
                                    {QStringLiteral("time"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs)}});
        emit note(QStringLiteral("%1 %2").arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")),
                                              text("lang_Cli_InputChanged").arg(i + 1).arg(text(now ? "lang_Cli_On" : "lang_Cli_Off"))));
    }
}

void IoCommand::interrupt()
{
    // For a running watch the interrupt is the regular end, and the collected changes are the
    // result. In other cases the base class handles it and the link is closed, if run has already
    // set m_io.
    if (m_request.action == IoRequest::Action::Watch && m_pollTimer.isActive()) {
        succeed();
        return;
    }
    DeviceCommand::interrupt();
    if (m_io)
        m_io->close();
}

// Builds the result from what the session holds, without asking the device again. It dereferences
// m_io, so it may be called only after run.
CommandResult IoCommand::stateResult() const
{
    CommandResult result;
    QList<bool> outputs, inputs;
    for (int i = 0; i < m_io->outputCount(); ++i)
        outputs << m_io->output(i);
    for (int i = 0; i < m_io->inputCount(); ++i)
        inputs << m_io->input(i);
    QJsonArray pwm;
    QStringList pwmParts;
    for (int i = 0; i < m_io->pwmCount(); ++i) {
        const IoSession::PwmChannel c = m_io->pwm(i);
        pwm.append(QJsonObject{{QStringLiteral("duty"), c.duty}, {QStringLiteral("frequency"), c.frequency}});
        // Gives for example "1:40%/1000Hz"; the percent sign before the slash is no placeholder,
        // as no digit follows it.
        pwmParts << QStringLiteral("%1:%2%/%3Hz").arg(i + 1).arg(c.duty).arg(c.frequency);
    }
    result.json.insert(QStringLiteral("device"), m_address);
    result.json.insert(QStringLiteral("outputs"), boolArray(outputs));
    result.json.insert(QStringLiteral("inputs"), boolArray(inputs));
    result.json.insert(QStringLiteral("pwm"), pwm);
    result.lines << statesLine(QStringLiteral("outputs"), outputs, context().texts())
                 << statesLine(QStringLiteral("inputs"), inputs, context().texts())
                 << QStringLiteral("%1 %2").arg(QStringLiteral("pwm:"), -9).arg(pwmParts.isEmpty() ? QStringLiteral("-") : pwmParts.join(QLatin1Char(' ')));
    return result;
}

void IoCommand::succeed()
{
    if (isFinished())
        return;
    m_pollTimer.stop();
    // Taken before the session is closed below, while its counts and states still belong to this
    // link.
    CommandResult result = stateResult();
    if (m_request.action == IoRequest::Action::Watch) {
        result.json.insert(QStringLiteral("changes"), m_changes);
        // A watch has already shown its states and changes as notes, so the text is only the
        // closing line; the JSON keeps the final states and adds the changes.
        result.lines = QStringList{text("lang_Cli_Interrupted")};
    }
    m_connectTimer.stop();
    // Detaching comes before close, so the Closed state caused here does not reach onLinkState and
    // turn the success into a lost link.
    m_io->disconnect(this);
    m_io->close();
    finish(result);
}

void IoCommand::failWith(ExitCode code, const QString &error)
{
    // The first outcome stands: a timeout or closed link that follows it is ignored.
    if (isFinished())
        return;
    m_pollTimer.stop();
    m_connectTimer.stop();
    if (m_io) {
        m_io->disconnect(this);
        m_io->close();
    }
    fail(code, error);
}
