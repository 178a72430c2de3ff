/*
 * Keeps one device connected and feeds it one request at a time from a queue of commands and
 * reads. Once connected, the session's own read sequence must finish before the link counts as
 * online; from then on timer polls and execute() fill the queue, and each report frees the way for
 * the next request. A failure closes the session, and the Closed state is the one place that fails
 * open commands, goes offline and plans the next try. m_waiting guards the single open request,
 * and m_sent holds it while it is a command.
 */
#include "DeviceLink.h"

#include "ClientSocket.h"

#include <utility>

DeviceLink::DeviceLink(std::unique_ptr<ClientSocket> socket, int pollMs, QObject *parent)
    : QObject(parent), m_session(std::move(socket), this)
{
    m_pollTimer.setInterval(pollMs);
    m_retryTimer.setSingleShot(true);
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(ConnectTimeoutMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &DeviceLink::poll);
    connect(&m_retryTimer, &QTimer::timeout, this, &DeviceLink::retry);
    connect(&m_connectTimer, &QTimer::timeout, this, &DeviceLink::connectTimedOut);
    connect(&m_session, &IoSession::linkStateChanged, this, &DeviceLink::onLinkState);
    connect(&m_session, &IoSession::report, this, &DeviceLink::onReport);
    connect(&m_session, &IoSession::readSequenceFinished, this, &DeviceLink::onReadSequenceFinished);
    // The braced list needs signals of one type, so signals with other parameters are connected
    // one by one.
    for (auto changed : {&IoSession::outputsChanged, &IoSession::inputsChanged, &IoSession::countsChanged})
        connect(&m_session, changed, this, &DeviceLink::statesChanged);
    connect(&m_session, &IoSession::outputChanged, this, &DeviceLink::statesChanged);
    connect(&m_session, &IoSession::pwmDutyChanged, this, &DeviceLink::statesChanged);
    connect(&m_session, &IoSession::pwmFrequencyChanged, this, &DeviceLink::statesChanged);
    connect(&m_session, &IoSession::bytesSent, this, &DeviceLink::bytesSent);
    connect(&m_session, &IoSession::bytesReceived, this, &DeviceLink::bytesReceived);
}

void DeviceLink::start(const QString &address, quint16 port)
{
    m_address = address;
    m_port = port;
    // Set before open(), so that an attempt that fails at once is already followed by a retry.
    m_running = true;
    m_retryMs = FirstRetryMs;
    m_retryTimer.stop();
    m_session.open(address, port);
}

void DeviceLink::stop()
{
    // Must come before close(): the Closed handler plans another try while m_running is true.
    m_running = false;
    m_retryTimer.stop();
    m_session.close();
}

void DeviceLink::retry()
{
    // A call before the timer runs out ends the wait. The delay is not reset, so failed tries go
    // on doubling it.
    m_retryTimer.stop();
    if (m_running && m_session.linkState() == IoSession::LinkState::Closed)
        m_session.open(m_address, m_port);
}

void DeviceLink::connectTimedOut()
{
    if (m_session.linkState() == IoSession::LinkState::Connecting)
        linkLost(QStringLiteral("no connection within %1 s").arg(ConnectTimeoutMs / 1000));
}

void DeviceLink::onLinkState(IoSession::LinkState state)
{
    switch (state) {
    case IoSession::LinkState::Connecting:
        m_connectTimer.start();
        break;
    case IoSession::LinkState::Connected:
        m_connectTimer.stop();
        // The read sequence runs; its replies are awaited before anything else.
        m_waiting = true;
        m_timeouts = 0;
        break;
    case IoSession::LinkState::Closed: {
        m_connectTimer.stop();
        m_pollTimer.stop();
        finishCommand(nullptr);
        // The queue is emptied before the signals go out, so the loop walks a list that no slot
        // can change.
        const QList<Request> dropped = std::exchange(m_queue, {});
        for (const Request &r : dropped) {
            if (r.kind == Request::Command)
                emit commandFinished(r.ticket, CommandOutcome::NoAnswer);
        }
        m_waiting = false;
        setOnline(false);
        // An active timer means a try is planned already; a repeated Closed must not double the
        // delay again. With the manual page's figures the waits are 1, 2, 4, 8, 16, 32 and then 60
        // s.
        if (m_running && !m_retryTimer.isActive()) {
            emit event(QStringLiteral("no link to %1:%2, next try in %3 s").arg(m_address).arg(m_port).arg(m_retryMs / 1000));
            m_retryTimer.start(m_retryMs);
            m_retryMs = qMin(2 * m_retryMs, MaxRetryMs);
        }
        break;
    }
    }
}

void DeviceLink::onReadSequenceFinished()
{
    m_waiting = false;
    m_timeouts = 0;
    // Reset here and not on Connected, so a device that accepts connections but never answers is
    // still tried at growing intervals.
    m_retryMs = FirstRetryMs;
    m_polls = 0;
    m_pollTimer.start();
    // Must come before sendNext(), which sends nothing while offline.
    setOnline(true);
    sendNext();
}

// Replies are matched by code alone, so the one after a command is its answer.
void DeviceLink::finishCommand(const IoSession::Report *report)
{
    // Empty while the open request is a read, so answers to reads end here.
    if (!m_sent)
        return;
    // Cleared before the signal, so a command is finished once even if a slot leads back here.
    const Request r = *std::exchange(m_sent, std::nullopt);
    CommandOutcome outcome = CommandOutcome::NoAnswer;
    if (report && report->kind != IoSession::Report::TimedOut) {
        using K = IoSession::Report;
        const BridgeCommand &c = r.command;
        bool confirmed = false;
        switch (c.kind) {
        case BridgeCommand::Kind::SwitchOutput:
            // The report must repeat what was asked: if output 3 was to go on and the report says
            // 3 is off, the command counts as refused.
            confirmed = report->kind == K::OutputSwitched && report->channel == c.channel && report->on == c.on;
            break;
        case BridgeCommand::Kind::ToggleOutput:
            // The state after a toggle is not known beforehand, so the channel alone decides.
            confirmed = report->kind == K::OutputSwitched && report->channel == c.channel;
            break;
        case BridgeCommand::Kind::AllOutputs:
            confirmed = report->kind == (c.all == BridgeCommand::All::On    ? K::AllOn
                                         : c.all == BridgeCommand::All::Off ? K::AllOff
                                                                            : K::Inverted);
            break;
        case BridgeCommand::Kind::PwmDuty:
            confirmed = report->kind == K::PwmDuty && report->channel == c.channel && report->value == c.value;
            break;
        case BridgeCommand::Kind::PwmFrequency:
            confirmed = report->kind == K::PwmFrequency && report->channel == c.channel && report->value == c.value;
            break;
        }
        outcome = confirmed ? CommandOutcome::Confirmed : CommandOutcome::Refused;
    }
    emit commandFinished(r.ticket, outcome);
}

void DeviceLink::onReport(const IoSession::Report &report)
{
    // Runs while m_waiting is still set, so a command that a slot issues in response is queued and
    // not sent in the middle of this handler.
    if (m_online)
        finishCommand(&report);
    if (report.kind == IoSession::Report::CountsRefused) {
        linkLost(QStringLiteral("the device reported counts no configuration allows"));
        return;
    }
    if (report.kind == IoSession::Report::TimedOut) {
        // During the first reads a single timeout ends the link; once online it takes MaxTimeouts
        // in a row.
        if (!m_online) {
            linkLost(QStringLiteral("no answer to the read after connect"));
            return;
        }
        if (++m_timeouts >= MaxTimeouts) {
            linkLost(QStringLiteral("%1 requests in a row unanswered").arg(m_timeouts));
            return;
        }
    } else {
        m_timeouts = 0;
    }
    // The read sequence sends its own requests, so m_waiting stays set until
    // onReadSequenceFinished().
    if (!m_online)
        return;
    m_waiting = false;
    sendNext();
}

void DeviceLink::linkLost(const QString &why)
{
    // Reported before closing, so the reason precedes the message about the next try. The cleanup
    // is left to the Closed state.
    emit event(QStringLiteral("link to %1 lost: %2").arg(m_address, why));
    m_session.close();
}

void DeviceLink::setOnline(bool online)
{
    if (m_online == online)
        return;
    m_online = online;
    emit onlineChanged(online);
}

void DeviceLink::poll()
{
    if (!m_online)
        return;
    ++m_polls;
    enqueue(Request::ReadInputs);
    // Inputs are read at every poll, outputs and PWM only at every FullReadEvery-th.
    if (m_polls % FullReadEvery == 0) {
        enqueue(Request::ReadOutputs);
        enqueue(Request::ReadPwm);
    }
    sendNext();
}

// A read moves to the end of the queue, so it follows every command queued.
void DeviceLink::enqueue(Request::Kind kind)
{
    // Keeps at most one read of each kind waiting, so a slow device does not pile up polls. Only
    // for reads: with Request::Command this would drop waiting commands without a commandFinished.
    m_queue.removeIf([kind](const Request &r) { return r.kind == kind; });
    m_queue.append(Request{kind, {}});
}

// True means queued, not carried out; the outcome follows in commandFinished under the ticket. A
// refusal returns false, leaves the ticket untouched and emits nothing.
bool DeviceLink::execute(const BridgeCommand &c, QString *error, quint64 *ticket)
{
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!m_online)
        return refuse(QStringLiteral("the device is offline"));
    if (c.kind == BridgeCommand::Kind::SwitchOutput || c.kind == BridgeCommand::Kind::ToggleOutput) {
        if (c.channel < 1 || c.channel > m_session.outputCount())
            return refuse(QStringLiteral("the device has no output %1 (it has %2)").arg(c.channel).arg(m_session.outputCount()));
    } else if (c.kind == BridgeCommand::Kind::PwmDuty || c.kind == BridgeCommand::Kind::PwmFrequency) {
        if (c.channel < 1 || c.channel > m_session.pwmCount())
            return refuse(QStringLiteral("the device has no PWM channel %1 (it has %2)").arg(c.channel).arg(m_session.pwmCount()));
    } else if (m_session.outputCount() == 0) {
        return refuse(QStringLiteral("the device has no outputs"));
    }
    // Waiting reads count towards the limit too.
    if (m_queue.size() >= MaxQueued)
        return refuse(QStringLiteral("too many commands waiting"));
    // Commands go before the reads that wait, in the order they came.
    qsizetype at = 0;
    // Commands always form the front of the queue, so the first read marks the place: with two
    // commands and a read waiting, the new one goes in at index 2.
    while (at < m_queue.size() && m_queue.at(at).kind == Request::Command)
        ++at;
    m_queue.insert(at, Request{Request::Command, c, ++m_lastTicket});
    // Written before sendNext(), so the caller has the number before the command can finish.
    if (ticket)
        *ticket = m_lastTicket;
    // Fetches the states the command may have changed. After a burst of commands one pair of reads
    // remains, behind the last of them.
    enqueue(Request::ReadOutputs);
    enqueue(Request::ReadPwm);
    sendNext();
    return true;
}

void DeviceLink::sendNext()
{
    if (m_waiting || !m_online || m_queue.isEmpty())
        return;
    const Request r = m_queue.takeFirst();
    m_waiting = true;
    switch (r.kind) {
    case Request::ReadInputs: m_session.readInputs(); break;
    case Request::ReadOutputs: m_session.readOutputs(); break;
    case Request::ReadPwm: m_session.readPwm(); break;
    case Request::Command: {
        // Stored before the session is called, so that a link closing during the call still finds
        // the command to fail.
        m_sent = r;
        const BridgeCommand &c = r.command;
        // Commands and reports count channels from 1, the session's methods from 0. The index is
        // unused for AllOutputs.
        const int index = c.channel - 1;
        switch (c.kind) {
        case BridgeCommand::Kind::SwitchOutput: m_session.switchOutput(index, c.on); break;
        case BridgeCommand::Kind::ToggleOutput: m_session.toggleOutput(index); break;
        case BridgeCommand::Kind::AllOutputs:
            m_session.switchAllOutputs(c.all == BridgeCommand::All::On    ? IoSession::AllOutputs::On
                                       : c.all == BridgeCommand::All::Off ? IoSession::AllOutputs::Off
                                                                          : IoSession::AllOutputs::Invert);
            break;
        case BridgeCommand::Kind::PwmDuty: m_session.setPwmDuty(index, c.value); break;
        case BridgeCommand::Kind::PwmFrequency: m_session.setPwmFrequency(index, c.value); break;
        }
        break;
    }
    }
}
