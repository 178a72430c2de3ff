/*
 * Talks to one controller over a ReplyLink: actions send frames or single request bytes, and what
 * comes back passes through onReadyRead and the decoder into handleReply, which updates the stored
 * channel states and signals the change. After a connect, m_readChain makes each expected reply
 * send the next request: counts, outputs, inputs, PWM. The counts come first because they size the
 * lists that the later replies fill. The PWM reply, a time-out or refused counts end that chain.
 * Actions leave the stored states alone until the device answers.
 */
#include "IoSession.h"

#include "ClientSocket.h"
#include "protocol/ioframes.h"

namespace {

// Copies the reported bits into the existing list without resizing it. A channel for which the
// bits hold no state keeps its old one: with 10 outputs and states for 8, the last two stay as
// they were.
void applyBits(QList<bool> &states, QByteArrayView bits)
{
    for (int i = 0; i < states.size(); ++i) {
        if (const auto state = bitSetState(bits, i))
            states[i] = *state;
    }
}

} // namespace

IoSession::IoSession(std::unique_ptr<ClientSocket> socket, QObject *parent)
    : QObject(parent), m_link(std::move(socket), ReplyTimeoutMs, this)
{
    // Lets a Report travel through queued signal connections, which need the type registered.
    qRegisterMetaType<IoSession::Report>();
    connect(&m_link, &ReplyLink::timedOut, this, &IoSession::replyTimedOut);
    connect(&m_link, &ReplyLink::connecting, this, &IoSession::onConnecting);
    connect(&m_link, &ReplyLink::connected, this, &IoSession::onConnected);
    connect(&m_link, &ReplyLink::disconnected, this, &IoSession::onDisconnected);
    connect(&m_link, &ReplyLink::readyRead, this, &IoSession::onReadyRead);
    connect(&m_link, &ReplyLink::bytesSent, this, &IoSession::bytesSent);
    connect(&m_link, &ReplyLink::bytesReceived, this, &IoSession::bytesReceived);
}

void IoSession::open(const QString &host, quint16 port)
{
    m_link.close();
    m_link.open(host, port);
}

void IoSession::close()
{
    m_link.close();
}

IoSession::LinkState IoSession::linkState() const
{
    if (m_link.isConnected())
        return LinkState::Connected;
    // Active but not yet connected counts as Connecting, so the connected test has to come first.
    return m_link.isActive() ? LinkState::Connecting : LinkState::Closed;
}

bool IoSession::isConnected() const
{
    return m_link.isConnected();
}

QString IoSession::host() const
{
    return m_link.host();
}

// --- link -------------------------------------------------------------------------

void IoSession::onConnecting()
{
    emit linkStateChanged(LinkState::Connecting);
}

void IoSession::onConnected()
{
    emit linkStateChanged(LinkState::Connected);
    // Whoever listened may have closed the link again.
    if (!m_link.isConnected())
        return;
    // Set with the first request, since handleReply looks at this flag to decide whether a reply
    // asks for the next item or stands alone.
    m_readChain = true;
    sendByte(IOTReqReadCounts);
    m_link.keepAlive();
    emit readSequenceStarted();
}

void IoSession::onDisconnected()
{
    emit linkStateChanged(LinkState::Closed);
}

void IoSession::replyTimedOut()
{
    m_link.stopReplyTimer();
    // The link stays open; the read sequence is abandoned.
    m_readChain = false;
    // Reported last, so a listener already finds readSequenceRunning() false and the reply timer
    // stopped.
    emitReport(Report::TimedOut);
}

// Without a connection ReplyLink::send drops the byte, so callers need no link test of their own.
void IoSession::sendByte(quint8 value)
{
    m_link.send(QByteArray(1, char(value)));
}

// --- replies ----------------------------------------------------------------------

void IoSession::onReadyRead()
{
    const QByteArray data = m_link.receive();
    // Must come before the reply is handled: handling may send the next request of the read
    // sequence, which starts the timer again. Stopping it afterwards would leave that request
    // without a time-out.
    m_link.stopReplyTimer();
    // A prompt device answers 0x72 and 0x7A in one piece: counts, then saved.
    if (data.size() == 5 && quint8(data.at(0)) == 0xF2 && quint8(data.at(4)) == 0xFA) {
        handleReply(decodeIotReply(QByteArrayView(data).first(4)));
        handleReply(decodeIotReply(QByteArrayView(data).sliced(4)));
    } else {
        handleReply(decodeIotReply(data));
    }
}

void IoSession::emitReport(Report::Kind kind, int channel, int value, int value2, bool on)
{
    Report r;
    r.kind = kind;
    r.channel = channel;
    r.value = value;
    r.value2 = value2;
    r.on = on;
    emit report(r);
}

// Takes over the reported counts and resets all channels to off or zero. True means the lists now
// have the new sizes. Inputs and outputs share one limit: 16 + 8 = 24 passes, 16 + 9 = 25 is
// refused.
bool IoSession::setCounts(const IoReply &r)
{
    // A broken or hostile device must not make the panels build hundreds of
    // channels; the counts shown stay as they are.
    if (r.inputs < 0 || r.outputs < 0 || r.pwms < 0 || r.inputs + r.outputs > MaxInOut || r.pwms > MaxPwm) {
        m_readChain = false;
        emitReport(Report::CountsRefused, r.pwms, r.inputs, r.outputs);
        return false;
    }
    m_outputs = QList<bool>(qMax(0, r.outputs), false);
    m_inputs = QList<bool>(qMax(0, r.inputs), false);
    m_pwm = QList<PwmChannel>(qMax(0, r.pwms));
    // The lists are replaced before this signal, so whoever rebuilds its channels reads the new
    // sizes.
    emit countsChanged();
    emitReport(Report::Counts, 0, r.inputs, r.outputs);
    return true;
}

void IoSession::handleReply(const IoReply &r)
{
    switch (r.kind) {
    case IoReply::Ignored:
        break;
    case IoReply::Failed:
        emitReport(Report::Failed);
        break;
    case IoReply::Busy:
        emitReport(Report::Busy);
        break;
    case IoReply::OutputOff:
    case IoReply::OutputOn: {
        // A channel the device did not report changes nothing and says nothing.
        const int index = r.channel - 1;
        if (index < 0 || index >= m_outputs.size())
            break;
        const bool on = r.kind == IoReply::OutputOn;
        m_outputs[index] = on;
        // Channel 3 on the wire is index 2 here: the signal carries the index from 0, the report
        // the channel from 1.
        emit outputChanged(index, on);
        emitReport(Report::OutputSwitched, r.channel, 0, 0, on);
        break;
    }
    case IoReply::AllOff:
    case IoReply::AllOn: {
        const bool on = r.kind == IoReply::AllOn;
        m_outputs.fill(on);
        emit outputsChanged();
        emitReport(on ? Report::AllOn : Report::AllOff);
        break;
    }
    case IoReply::Inverted:
        // The new states come from the reply and are not flipped locally, so a stored state that
        // was out of step is corrected too.
        applyBits(m_outputs, r.bits);
        emit outputsChanged();
        emitReport(Report::Inverted);
        break;
    case IoReply::OutputStates:
        applyBits(m_outputs, r.bits);
        emit outputsChanged();
        emitReport(Report::OutputsRead);
        // Outside the read sequence a reply only refreshes the states. While it runs, any output
        // reply moves it on, whoever asked.
        if (m_readChain)
            sendByte(IOTReqReadInputs);
        break;
    case IoReply::InputStates:
        applyBits(m_inputs, r.bits);
        emit inputsChanged();
        emitReport(Report::InputsRead);
        if (m_readChain)
            sendByte(IOTReqReadPWM);
        break;
    case IoReply::PWMDuty: {
        const int index = r.channel - 1;
        // Channel 0 gives index -1 and is turned away like one past the end. Unlike an unknown
        // output, this is reported.
        if (index < 0 || index >= m_pwm.size()) {
            emitReport(Report::NoSuchChannel);
            break;
        }
        m_pwm[index].duty = r.duty;
        emit pwmDutyChanged(index, r.duty);
        emitReport(Report::PwmDuty, r.channel, r.duty);
        break;
    }
    case IoReply::PWMStates: {
        // Only channels present on both sides are updated: a reply with 2 entries for 1 known
        // channel changes just the first.
        const int n = qMin(int(r.pwm.size()), int(m_pwm.size()));
        for (int i = 0; i < n; ++i) {
            m_pwm[i].duty = r.pwm.at(i).percentage;
            m_pwm[i].frequency = r.pwm.at(i).frequency();
            emit pwmDutyChanged(i, m_pwm[i].duty);
            emit pwmFrequencyChanged(i, m_pwm[i].frequency);
        }
        // Remembered before the flag is cleared, so listeners see the sequence as over, while a
        // separate readPwm() does not announce a finished sequence.
        const bool chainEnds = m_readChain;
        m_readChain = false;
        // An empty PWM reply gives no report but still ends the sequence.
        if (!r.pwm.isEmpty())
            emitReport(Report::PwmRead);
        if (chainEnds)
            emit readSequenceFinished();
        break;
    }
    case IoReply::PWMFreq: {
        const int index = r.channel - 1;
        if (index < 0 || index >= m_pwm.size()) {
            emitReport(Report::NoSuchChannel);
            break;
        }
        m_pwm[index].frequency = r.frequency;
        emit pwmFrequencyChanged(index, r.frequency);
        emitReport(Report::PwmFrequency, r.channel, r.frequency);
        break;
    }
    // Answers a configuration, so it sets the counts without moving the read sequence on.
    case IoReply::ConfigCounts:
        setCounts(r);
        break;
    case IoReply::Saved:
        emitReport(Report::Saved);
        break;
    case IoReply::Counts:
        if (setCounts(r) && m_readChain)
            sendByte(IOTReqReadOutputs);
        break;
    }
}

// --- actions ----------------------------------------------------------------------

void IoSession::assumeCounts(int outputs, int inputs, int pwms)
{
    // Emits no countsChanged; the caller already knows the counts. Negative counts become empty
    // lists.
    m_outputs = QList<bool>(qMax(0, outputs), false);
    m_inputs = QList<bool>(qMax(0, inputs), false);
    m_pwm = QList<PwmChannel>(qMax(0, pwms));
}

// Takes inputs first, while the frame builder takes outputs first; swapping them would still
// compile. The save request follows at once, without waiting for the counts reply.
IoSession::Refusal IoSession::configure(int inputs, int outputs, int pwms)
{
    if (inputs < 0 || outputs < 0 || inputs + outputs > MaxInOut)
        return Refusal::InOutOver24;
    if (pwms < 0 || pwms > MaxPwm)
        return Refusal::PwmOver2;
    // The panels follow the counts reply, not this request.
    m_link.send(iotConfigFrame(outputs, inputs, pwms));
    sendByte(IOTReqSaveConfig);
    return Refusal::None;
}

// Works from the last reported state, so two toggles before a reply ask for the same state twice.
void IoSession::toggleOutput(int index)
{
    // The button changes with the reply, not now.
    switchOutput(index, !output(index));
}

void IoSession::switchOutput(int index, bool on)
{
    m_link.send(iotOutputFrame(index, on));
}

void IoSession::readInputs()
{
    sendByte(IOTReqReadInputs);
}

void IoSession::readOutputs()
{
    sendByte(IOTReqReadOutputs);
}

void IoSession::readPwm()
{
    sendByte(IOTReqReadPWM);
}

void IoSession::switchAllOutputs(AllOutputs action)
{
    switch (action) {
    case AllOutputs::On: sendByte(IOTReqAllOn); break;
    case AllOutputs::Off: sendByte(IOTReqAllOff); break;
    case AllOutputs::Invert: sendByte(IOTReqInvert); break;
    }
}

void IoSession::setPwmDuty(int index, int duty)
{
    m_link.send(iotPwmDutyFrame(index, duty));
}

IoSession::Refusal IoSession::setPwmFrequency(int index, int frequency)
{
    // The range is that of an unsigned 16-bit number: 65535 goes out, 65536 is refused.
    if (frequency < 0 || frequency > 65535)
        return Refusal::FrequencyOver;
    m_link.send(iotPwmFrequencyFrame(index, frequency));
    return Refusal::None;
}
