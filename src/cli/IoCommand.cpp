#include "IoCommand.h"

#include "CtlContext.h"
#include "DeviceEngine.h"

#include <QDateTime>

namespace {

QJsonArray boolArray(const QList<bool> &states)
{
    QJsonArray a;
    for (bool s : states)
        a.append(s);
    return a;
}

QString statesLine(const QString &title, const QList<bool> &states, const CtlTexts &texts)
{
    QStringList parts;
    for (int i = 0; i < states.size(); ++i)
        parts << QStringLiteral("%1:%2").arg(i + 1).arg(texts.text(states.at(i) ? "lang_Cli_On" : "lang_Cli_Off"));
    return QStringLiteral("%1 %2").arg(title + QLatin1Char(':'), -9).arg(parts.isEmpty() ? QStringLiteral("-") : parts.join(QLatin1Char(' ')));
}

const char *refusalKey(IoSession::Refusal refusal)
{
    switch (refusal) {
    case IoSession::Refusal::InOutOver24: return "lang_Hint_IOTInOutOver24";
    case IoSession::Refusal::PwmOver2: return "lang_Hint_IOTPWMOver2";
    case IoSession::Refusal::FrequencyOver: return "lang_Hint_IOTPWMFrequencyOver";
    case IoSession::Refusal::None: break;
    }
    return "";
}

} // namespace

IoCommand::IoCommand(CtlContext &context, const DeviceTarget &target, const IoRequest &request, QObject *parent)
    : DeviceCommand(context, target, parent), FRequest(request)
{
    FConnectTimer.setSingleShot(true);
    connect(&FConnectTimer, &QTimer::timeout, this, [this] {
        failWith(ExitCode::NotFound, text("lang_Cli_ConnectFailed").arg(FAddress).arg(this->context().ioPort));
    });
    connect(&FPollTimer, &QTimer::timeout, this, [this] {
        if (FIo && !FIo->replyTimerActive())
            FIo->readInputs();
    });
}

void IoCommand::run(const DeviceFinder::Found &device)
{
    FAddress = device.address;
    FIo = &context().engine().ioSession();
    connect(FIo, &IoSession::linkStateChanged, this, &IoCommand::onLinkState);
    connect(FIo, &IoSession::readSequenceFinished, this, &IoCommand::act);
    connect(FIo, &IoSession::report, this, &IoCommand::onReport);
    connect(FIo, &IoSession::inputsChanged, this, &IoCommand::onInputs);
    FConnectTimer.start(ConnectTimeoutMs);
    FIo->open(FAddress, context().ioPort);
}

void IoCommand::onLinkState(IoSession::LinkState state)
{
    if (state == IoSession::LinkState::Connected) {
        FConnected = true;
        FConnectTimer.stop();
    } else if (state == IoSession::LinkState::Closed) {
        if (FConnected)
            failWith(ExitCode::NotFound, text("lang_Cli_LinkLost").arg(FAddress));
        else
            failWith(ExitCode::NotFound, text("lang_Cli_ConnectFailed").arg(FAddress).arg(context().ioPort));
    }
}

void IoCommand::onReport(const IoSession::Report &r)
{
    using K = IoSession::Report::Kind;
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
    if (!FActing || !FAwaited.contains(r.kind))
        return;
    if (FRequest.action == IoRequest::Action::Pwm) {
        FAwaited.removeOne(r.kind);
        nextPwmStep();
        return;
    }
    succeed();
}

void IoCommand::act()
{
    if (FActing)
        return;
    FActing = true;
    using K = IoSession::Report::Kind;
    const auto usage = [this](const QString &error) { failWith(ExitCode::Usage, error); };
    switch (FRequest.action) {
    case IoRequest::Action::Status:
        succeed();
        return;
    case IoRequest::Action::Output:
        if (FRequest.channel < 1 || FRequest.channel > FIo->outputCount()) {
            usage(text("lang_Cli_NoSuchOutput").arg(FRequest.channel).arg(FIo->outputCount()));
            return;
        }
        FAwaited = {K::OutputSwitched};
        FIo->switchOutput(FRequest.channel - 1, FRequest.on);
        return;
    case IoRequest::Action::All:
        FAwaited = {FRequest.all == IoSession::AllOutputs::On    ? K::AllOn
                    : FRequest.all == IoSession::AllOutputs::Off ? K::AllOff
                                                                 : K::Inverted};
        FIo->switchAllOutputs(FRequest.all);
        return;
    case IoRequest::Action::Pwm:
        if (FRequest.channel < 1 || FRequest.channel > FIo->pwmCount()) {
            usage(text("lang_Cli_NoSuchPwm").arg(FRequest.channel).arg(FIo->pwmCount()));
            return;
        }
        if (FRequest.duty)
            FAwaited << K::PwmDuty;
        if (FRequest.frequency)
            FAwaited << K::PwmFrequency;
        nextPwmStep();
        return;
    case IoRequest::Action::Configure: {
        const IoSession::Refusal refusal = FIo->configure(FRequest.inputs, FRequest.outputs, FRequest.pwms);
        if (refusal != IoSession::Refusal::None) {
            usage(text(refusalKey(refusal)));
            return;
        }
        FAwaited = {K::Saved};
        return;
    }
    case IoRequest::Action::Watch:
        FLastInputs.clear();
        for (int i = 0; i < FIo->inputCount(); ++i)
            FLastInputs << FIo->input(i);
        emit note(statesLine(QStringLiteral("inputs"), FLastInputs, context().texts()));
        FPollTimer.start(FRequest.intervalMs);
        return;
    }
}

void IoCommand::nextPwmStep()
{
    using K = IoSession::Report::Kind;
    const int index = FRequest.channel - 1;
    if (FAwaited.isEmpty()) {
        succeed();
    } else if (FAwaited.first() == K::PwmDuty) {
        FIo->setPwmDuty(index, *FRequest.duty);
    } else {
        const IoSession::Refusal refusal = FIo->setPwmFrequency(index, *FRequest.frequency);
        if (refusal != IoSession::Refusal::None)
            failWith(ExitCode::Usage, text(refusalKey(refusal)));
    }
}

void IoCommand::onInputs()
{
    if (FRequest.action != IoRequest::Action::Watch || !FPollTimer.isActive())
        return;
    for (int i = 0; i < FIo->inputCount() && i < FLastInputs.size(); ++i) {
        const bool now = FIo->input(i);
        if (now == FLastInputs.at(i))
            continue;
        FLastInputs[i] = now;
        FChanges.append(QJsonObject{{QStringLiteral("input"), i + 1},
                                    {QStringLiteral("on"), now},
                                    {QStringLiteral("time"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs)}});
        emit note(QStringLiteral("%1 %2").arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")),
                                              text("lang_Cli_InputChanged").arg(i + 1).arg(text(now ? "lang_Cli_On" : "lang_Cli_Off"))));
    }
}

void IoCommand::interrupt()
{
    if (FRequest.action == IoRequest::Action::Watch && FPollTimer.isActive()) {
        succeed();
        return;
    }
    DeviceCommand::interrupt();
    if (FIo)
        FIo->close();
}

CommandResult IoCommand::stateResult() const
{
    CommandResult result;
    QList<bool> outputs, inputs;
    for (int i = 0; i < FIo->outputCount(); ++i)
        outputs << FIo->output(i);
    for (int i = 0; i < FIo->inputCount(); ++i)
        inputs << FIo->input(i);
    QJsonArray pwm;
    QStringList pwmParts;
    for (int i = 0; i < FIo->pwmCount(); ++i) {
        const IoSession::PwmChannel c = FIo->pwm(i);
        pwm.append(QJsonObject{{QStringLiteral("duty"), c.duty}, {QStringLiteral("frequency"), c.frequency}});
        pwmParts << QStringLiteral("%1:%2%/%3Hz").arg(i + 1).arg(c.duty).arg(c.frequency);
    }
    result.json.insert(QStringLiteral("device"), FAddress);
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
    FPollTimer.stop();
    CommandResult result = stateResult();
    if (FRequest.action == IoRequest::Action::Watch) {
        result.json.insert(QStringLiteral("changes"), FChanges);
        result.lines = QStringList{text("lang_Cli_Interrupted")};
    }
    FConnectTimer.stop();
    FIo->disconnect(this);
    FIo->close();
    finish(result);
}

void IoCommand::failWith(ExitCode code, const QString &error)
{
    if (isFinished())
        return;
    FPollTimer.stop();
    FConnectTimer.stop();
    if (FIo) {
        FIo->disconnect(this);
        FIo->close();
    }
    fail(code, error);
}
