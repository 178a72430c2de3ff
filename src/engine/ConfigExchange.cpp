#include "ConfigExchange.h"

#include "DeviceConfig.h"
#include "DeviceUdpLink.h"

ConfigExchange::ConfigExchange(DeviceUdpLink &link, Discovery &replies, DeviceConfig &config, QObject *parent)
    : QObject(parent), FLink(link), FConfig(config)
{
    qRegisterMetaType<ConfigExchange::Failure>();
    connect(&replies, &Discovery::recordReceived, this,
            [this](const QString &, const TUDP_Dev_Param_Recd &record) { onRecord(record); });
    connect(&replies, &Discovery::statusReply, this, &ConfigExchange::onStatus);
    connect(&replies, &Discovery::passwordRejected, this, &ConfigExchange::onPasswordRejected);
    connect(&link, &DeviceUdpLink::timedOut, this, &ConfigExchange::answerTimedOut);
    FAnswerTimer.setSingleShot(true);
    FAnswerTimer.setInterval(DeviceUdpLink::ReplyTimeoutMs);
    connect(&FAnswerTimer, &QTimer::timeout, this, &ConfigExchange::answerTimedOut);
}

bool ConfigExchange::readParameters(const TBuf6 &mac, const TLog_Rec &login, const QString &peer)
{
    start(Waiting::Record, mac, peer);
    return FConfig.readParameters(mac, login) || refuse(Failure::Kind::SendFailed, {}, FConfig.errorString());
}

bool ConfigExchange::writeBasicSettings(const TBuf6 &mac, const TLog_Rec &login, const TBasicFields &fields,
                                        TUDP_Dev_Param_Recd &record, const QString &peer)
{
    start(Waiting::Ack, mac, peer);
    const DeviceConfig::WriteResult result = FConfig.writeBasicSettings(mac, login, fields, record);
    switch (result.kind) {
    case DeviceConfig::WriteResult::Sent:
        return true;
    case DeviceConfig::WriteResult::Refused:
        return refuse(Failure::Kind::CheckRefused, result.refusalKey, {});
    case DeviceConfig::WriteResult::BadValue:
        return refuse(Failure::Kind::BadValue, {}, result.error);
    case DeviceConfig::WriteResult::SendFailed:
        return refuse(Failure::Kind::SendFailed, {}, result.error);
    }
    return refuse(Failure::Kind::SendFailed, {}, result.error);
}

bool ConfigExchange::saveAndRestart(const TBuf6 &mac, const TLog_Rec &login, const QString &peer)
{
    start(Waiting::Ack, mac, peer);
    return FConfig.saveAndRestart(mac, login) || refuse(Failure::Kind::SendFailed, {}, FConfig.errorString());
}

bool ConfigExchange::restart(const TBuf6 &mac, const TLog_Rec &login, const QString &peer)
{
    start(Waiting::Ack, mac, peer);
    return FConfig.restart(mac, login) || refuse(Failure::Kind::SendFailed, {}, FConfig.errorString());
}

void ConfigExchange::start(Waiting waiting, const TBuf6 &mac, const QString &peer)
{
    // Waiting before the frame leaves, so that no answer can come first.
    FWaiting = waiting;
    FMac = mac;
    FPeer = peer;
    FFailure = Failure();
    FAnswerTimer.start();
}

void ConfigExchange::end()
{
    FWaiting = Waiting::Nothing;
    FAnswerTimer.stop();
    FLink.stopReplyTimer();
}

bool ConfigExchange::refuse(Failure::Kind kind, const QString &refusalKey, const QString &detail)
{
    end();
    FFailure.kind = kind;
    FFailure.refusalKey = refusalKey;
    FFailure.detail = detail;
    return false;
}

void ConfigExchange::fail(Failure failure)
{
    end();
    FFailure = failure;
    // Last: a receiver may start the next exchange at once.
    emit failed(failure);
}

void ConfigExchange::answerTimedOut()
{
    if (FWaiting == Waiting::Nothing)
        return;
    Failure f;
    f.kind = Failure::Kind::NoAnswer;
    fail(f);
}

void ConfigExchange::onRecord(const TUDP_Dev_Param_Recd &record)
{
    if (FWaiting != Waiting::Record || record.ucUserMAC != FMac)
        return;
    end();
    emit recordRead(record);
}

void ConfigExchange::onStatus(Discovery::Status status, quint8 code, const QString &peer)
{
    // A read is answered with the record; only an error status ends it.
    if (FWaiting == Waiting::Nothing || isOtherPeer(peer)
        || (FWaiting == Waiting::Record && status == Discovery::Status::Ack))
        return;
    if (status == Discovery::Status::Ack) {
        end();
        emit acknowledged();
        return;
    }
    Failure f;
    f.kind = Failure::Kind::DeviceError;
    f.status = status;
    f.statusCode = code;
    fail(f);
}

void ConfigExchange::onPasswordRejected(const QString &peer)
{
    if (FWaiting == Waiting::Nothing || isOtherPeer(peer))
        return;
    Failure f;
    f.kind = Failure::Kind::PasswordRejected;
    fail(f);
}
