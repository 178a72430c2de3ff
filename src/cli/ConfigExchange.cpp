/*
 * Sends one configuration request at a time and turns the engine's shared signals into a single
 * outcome: recordRead, acknowledged or failed. FWaiting says which answer is due; begin sets it
 * before the send, and the handlers ignore what arrives when nothing is due. An outcome clears it
 * before its signal is emitted, so a connected slot may start the next request straight away.
 */
#include "ConfigExchange.h"

#include "CtlContext.h"
#include "DeviceEngine.h"

ConfigExchange::ConfigExchange(CtlContext &context, QObject *parent)
    : QObject(parent), FContext(context), FLogin(context.login())
{
    DeviceEngine &e = FContext.engine();
    connect(&e.discovery(), &Discovery::statusReply, this,
            [this](Discovery::Status status, quint8 code) { onStatus(int(status), code); });
    connect(&e.discovery(), &Discovery::passwordRejected, this, [this] {
        // The engine's signals are not tied to this object's requests, so one that comes while
        // nothing is awaited is left alone.
        if (FWaiting == Waiting::Nothing)
            return;
        end();
        emit failed(ExitCode::DeviceError, FContext.texts().text("lang_Cli_PasswordRejected"));
    });
    connect(&e.discovery(), &Discovery::recordReceived, this,
            [this](const QString &, const TUDP_Dev_Param_Recd &record) { onRecord(record); });
    connect(&e.udpLink(), &DeviceUdpLink::timedOut, this, [this] {
        if (FWaiting == Waiting::Nothing)
            return;
        end();
        emit failed(ExitCode::NotFound,
                    FContext.texts().text("lang_Cli_TimedOut").arg(DeviceUdpLink::ReplyTimeoutMs));
    });
}

// Must come before the send, so that an answer finds the state it is checked against. A second
// request would overwrite the first one's state, so wait for the outcome.
void ConfigExchange::begin(Waiting waiting, const TBuf6 &mac)
{
    FWaiting = waiting;
    FMac = mac;
}

// After a successful send there is nothing to do but wait; a failed one ends the request at once
// as LocalError.
void ConfigExchange::sent(bool ok)
{
    if (ok)
        return;
    end();
    emit failed(ExitCode::LocalError, FContext.sendFailureText());
}

// Stops the reply timer along with the waiting, so that a request already answered does not also
// time out.
void ConfigExchange::end()
{
    FWaiting = Waiting::Nothing;
    FContext.engine().udpLink().stopReplyTimer();
}

void ConfigExchange::readParameters(const TBuf6 &mac)
{
    begin(Waiting::Record, mac);
    sent(FContext.engine().config().readParameters(mac, FLogin));
}

// A write can fail in more ways than the other requests, so its result is sorted here instead of
// going through sent alone. Refused and BadValue count as Usage and emit failed before this method
// returns.
void ConfigExchange::writeBasicSettings(const TBuf6 &mac, const TBasicFields &fields,
                                        const TUDP_Dev_Param_Recd &record)
{
    begin(Waiting::Ack, mac);
    TUDP_Dev_Param_Recd written = record;
    const DeviceConfig::WriteResult result =
        FContext.engine().config().writeBasicSettings(mac, FLogin, fields, written);
    switch (result.kind) {
    case DeviceConfig::WriteResult::Sent:
        return;
    case DeviceConfig::WriteResult::Refused:
        FWaiting = Waiting::Nothing;
        emit failed(ExitCode::Usage, FContext.texts().text(result.refusalKey.toLatin1().constData()));
        return;
    case DeviceConfig::WriteResult::BadValue:
        FWaiting = Waiting::Nothing;
        emit failed(ExitCode::Usage, result.error);
        return;
    case DeviceConfig::WriteResult::SendFailed:
        sent(false);
        return;
    }
}

void ConfigExchange::saveAndRestart(const TBuf6 &mac)
{
    begin(Waiting::Ack, mac);
    sent(FContext.engine().config().saveAndRestart(mac, FLogin));
}

void ConfigExchange::restart(const TBuf6 &mac)
{
    begin(Waiting::Ack, mac);
    sent(FContext.engine().config().restart(mac, FLogin));
}

void ConfigExchange::onStatus(int status, quint8 code)
{
    const auto kind = Discovery::Status(status);
    // An acknowledgement does not answer a read, so the read goes on waiting for its record; an
    // error status ends either kind of request.
    if (FWaiting == Waiting::Nothing || (FWaiting == Waiting::Record && kind == Discovery::Status::Ack))
        return;
    end();
    switch (kind) {
    case Discovery::Status::Ack:
        emit acknowledged();
        break;
    case Discovery::Status::OtherError:
        emit failed(ExitCode::DeviceError, FContext.texts().text("lang_Cli_OtherError"));
        break;
    case Discovery::Status::CheckError:
        // Two hex digits in capitals: a code of 5 shows as "05".
        emit failed(ExitCode::DeviceError, FContext.texts().text("lang_Cli_CheckError")
                                               .arg(QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper()));
        break;
    }
}

void ConfigExchange::onRecord(const TUDP_Dev_Param_Recd &record)
{
    // Records of other controllers can arrive through the same signal; without the MAC check one
    // of them would be taken for the answer.
    if (FWaiting != Waiting::Record || record.ucUserMAC != FMac)
        return;
    end();
    emit recordRead(record);
}
