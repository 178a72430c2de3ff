#include "IoSession.h"

#include "ClientSocket.h"
#include "TrafficLogLine.h"
#include "protocol/ioframes.h"

namespace {

void applyBits(QList<bool> &states, QByteArrayView bits)
{
    for (int i = 0; i < states.size(); ++i) {
        if (const auto state = BitSetState(bits, i))
            states[i] = *state;
    }
}

} // namespace

IoSession::IoSession(std::unique_ptr<ClientSocket> socket, QObject *parent)
    : QObject(parent), FSocket(std::move(socket))
{
    qRegisterMetaType<IoSession::Report>();
    FReplyTimer.setObjectName(QStringLiteral("tmr_TCP_TimeOut"));
    FReplyTimer.setInterval(ReplyTimeoutMs);
    FReplyTimer.setTimerType(Qt::PreciseTimer);
    connect(&FReplyTimer, &QTimer::timeout, this, &IoSession::replyTimedOut);
    connect(FSocket.get(), &ClientSocket::Connecting, this, &IoSession::onConnecting);
    connect(FSocket.get(), &ClientSocket::Connect, this, &IoSession::onConnected);
    connect(FSocket.get(), &ClientSocket::Disconnect, this, &IoSession::onDisconnected);
    connect(FSocket.get(), &ClientSocket::Read, this, &IoSession::onReadyRead);
    // No message: the socket closes and the close reports it.
    connect(FSocket.get(), &ClientSocket::Error, this, [this](int) { FSocket->Close(); });
}

IoSession::~IoSession()
{
    // No reports to a half-destroyed owner.
    FSocket->disconnect(this);
}

void IoSession::open(const QString &host, quint16 port)
{
    FSocket->Close();
    FSocket->SetHost(host);
    FSocket->SetPort(port);
    FSocket->Open();
}

void IoSession::close()
{
    FSocket->Close();
}

IoSession::LinkState IoSession::linkState() const
{
    if (FSocket->Connected())
        return LinkState::Connected;
    return FSocket->Active() ? LinkState::Connecting : LinkState::Closed;
}

bool IoSession::isConnected() const
{
    return FSocket->Connected();
}

QString IoSession::host() const
{
    return FSocket->Host();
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
    if (!FSocket->Connected())
        return;
    FReadChain = true;
    sendByte(IOTReqReadCounts);
    // Idle 3 s, probes every second: a dead link ends as a disconnect.
    FSocket->SetKeepAlive(1, 3000, 1);
    emit readSequenceStarted();
}

void IoSession::onDisconnected()
{
    emit linkStateChanged(LinkState::Closed);
}

void IoSession::replyTimedOut()
{
    FReplyTimer.stop();
    // The link stays open; the read sequence is abandoned.
    FReadChain = false;
    emitReport(Report::TimedOut);
}

void IoSession::send(const QByteArray &bytes)
{
    if (!FSocket->Connected())
        return;
    FSocket->SendBuf(bytes);
    // A running timer keeps counting from the first unanswered request.
    if (!FReplyTimer.isActive())
        FReplyTimer.start();
    emit bytesSent(bytes, TrafficPeer(FSocket->Host(), FSocket->Port()));
}

void IoSession::sendByte(quint8 value)
{
    send(QByteArray(1, char(value)));
}

// --- replies ----------------------------------------------------------------------

void IoSession::onReadyRead()
{
    const QByteArray data = FSocket->ReceiveBuf();
    emit bytesReceived(data, TrafficPeer(FSocket->Host(), FSocket->Port()));
    FReplyTimer.stop();
    // A prompt device answers 0x72 and 0x7A in one piece: counts, then saved.
    if (data.size() == 5 && quint8(data.at(0)) == 0xF2 && quint8(data.at(4)) == 0xFA) {
        handleReply(DecodeIOTReply(QByteArrayView(data).first(4)));
        handleReply(DecodeIOTReply(QByteArrayView(data).sliced(4)));
    } else {
        handleReply(DecodeIOTReply(data));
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

bool IoSession::setCounts(const TIOTReply &r)
{
    // A broken or hostile device must not make the panels build hundreds of
    // channels; the counts shown stay as they are.
    if (r.inputs < 0 || r.outputs < 0 || r.pwms < 0 || r.inputs + r.outputs > MaxInOut || r.pwms > MaxPwm) {
        FReadChain = false;
        emitReport(Report::CountsRefused, r.pwms, r.inputs, r.outputs);
        return false;
    }
    FOutputs = QList<bool>(qMax(0, r.outputs), false);
    FInputs = QList<bool>(qMax(0, r.inputs), false);
    FPwm = QList<PwmChannel>(qMax(0, r.pwms));
    emit countsChanged();
    emitReport(Report::Counts, 0, r.inputs, r.outputs);
    return true;
}

void IoSession::handleReply(const TIOTReply &r)
{
    switch (r.kind) {
    case TIOTReply::Ignored:
        break;
    case TIOTReply::Failed:
        emitReport(Report::Failed);
        break;
    case TIOTReply::Busy:
        emitReport(Report::Busy);
        break;
    case TIOTReply::OutputOff:
    case TIOTReply::OutputOn: {
        // A channel the device did not report changes nothing and says nothing.
        const int index = r.channel - 1;
        if (index < 0 || index >= FOutputs.size())
            break;
        const bool on = r.kind == TIOTReply::OutputOn;
        FOutputs[index] = on;
        emit outputChanged(index, on);
        emitReport(Report::OutputSwitched, r.channel, 0, 0, on);
        break;
    }
    case TIOTReply::AllOff:
    case TIOTReply::AllOn: {
        const bool on = r.kind == TIOTReply::AllOn;
        FOutputs.fill(on);
        emit outputsChanged();
        emitReport(on ? Report::AllOn : Report::AllOff);
        break;
    }
    case TIOTReply::Inverted:
        applyBits(FOutputs, r.bits);
        emit outputsChanged();
        emitReport(Report::Inverted);
        break;
    case TIOTReply::OutputStates:
        applyBits(FOutputs, r.bits);
        emit outputsChanged();
        emitReport(Report::OutputsRead);
        if (FReadChain)
            sendByte(IOTReqReadInputs);
        break;
    case TIOTReply::InputStates:
        applyBits(FInputs, r.bits);
        emit inputsChanged();
        emitReport(Report::InputsRead);
        if (FReadChain)
            sendByte(IOTReqReadPWM);
        break;
    case TIOTReply::PWMDuty: {
        const int index = r.channel - 1;
        if (index < 0 || index >= FPwm.size()) {
            emitReport(Report::NoSuchChannel);
            break;
        }
        FPwm[index].duty = r.duty;
        emit pwmDutyChanged(index, r.duty);
        emitReport(Report::PwmDuty, r.channel, r.duty);
        break;
    }
    case TIOTReply::PWMStates: {
        const int n = qMin(int(r.pwm.size()), int(FPwm.size()));
        for (int i = 0; i < n; ++i) {
            FPwm[i].duty = r.pwm.at(i).Percentage;
            FPwm[i].frequency = r.pwm.at(i).frequency();
            emit pwmDutyChanged(i, FPwm[i].duty);
            emit pwmFrequencyChanged(i, FPwm[i].frequency);
        }
        const bool chainEnds = FReadChain;
        FReadChain = false;
        if (!r.pwm.isEmpty())
            emitReport(Report::PwmRead);
        if (chainEnds)
            emit readSequenceFinished();
        break;
    }
    case TIOTReply::PWMFreq: {
        const int index = r.channel - 1;
        if (index < 0 || index >= FPwm.size()) {
            emitReport(Report::NoSuchChannel);
            break;
        }
        FPwm[index].frequency = r.frequency;
        emit pwmFrequencyChanged(index, r.frequency);
        emitReport(Report::PwmFrequency, r.channel, r.frequency);
        break;
    }
    case TIOTReply::ConfigCounts:
        setCounts(r);
        break;
    case TIOTReply::Saved:
        emitReport(Report::Saved);
        break;
    case TIOTReply::Counts:
        if (setCounts(r) && FReadChain)
            sendByte(IOTReqReadOutputs);
        break;
    }
}

// --- actions ----------------------------------------------------------------------

void IoSession::assumeCounts(int outputs, int inputs, int pwms)
{
    FOutputs = QList<bool>(qMax(0, outputs), false);
    FInputs = QList<bool>(qMax(0, inputs), false);
    FPwm = QList<PwmChannel>(qMax(0, pwms));
}

IoSession::Refusal IoSession::configure(int inputs, int outputs, int pwms)
{
    if (inputs < 0 || outputs < 0 || inputs + outputs > MaxInOut)
        return Refusal::InOutOver24;
    if (pwms < 0 || pwms > MaxPwm)
        return Refusal::PwmOver2;
    // The panels follow the counts reply, not this request.
    send(IOTConfigFrame(outputs, inputs, pwms));
    sendByte(IOTReqSaveConfig);
    return Refusal::None;
}

void IoSession::toggleOutput(int index)
{
    // The button changes with the reply, not now.
    switchOutput(index, !output(index));
}

void IoSession::switchOutput(int index, bool on)
{
    send(IOTOutputFrame(index, on));
}

void IoSession::readInputs()
{
    sendByte(IOTReqReadInputs);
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
    send(IOTPWMDutyFrame(index, duty));
}

IoSession::Refusal IoSession::setPwmFrequency(int index, int frequency)
{
    if (frequency < 0 || frequency > 65535)
        return Refusal::FrequencyOver;
    send(IOTPWMFreqFrame(index, frequency));
    return Refusal::None;
}
