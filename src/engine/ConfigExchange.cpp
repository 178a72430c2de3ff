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
    return FConfig.readParameters(mac, login) || refuseUnsent();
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
        return refuse({Failure::Kind::CheckRefused, result.refusalKey});
    case DeviceConfig::WriteResult::BadValue:
        return refuse({Failure::Kind::BadValue, {}, result.error});
    case DeviceConfig::WriteResult::SendFailed:
        break;
    }
    return refuse({Failure::Kind::SendFailed, {}, result.error});
}

bool ConfigExchange::saveAndRestart(const TBuf6 &mac, const TLog_Rec &login, const QString &peer)
{
    start(Waiting::Ack, mac, peer);
    return FConfig.saveAndRestart(mac, login) || refuseUnsent();
}

bool ConfigExchange::restart(const TBuf6 &mac, const TLog_Rec &login, const QString &peer)
{
    start(Waiting::Ack, mac, peer);
    return FConfig.restart(mac, login) || refuseUnsent();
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

bool ConfigExchange::refuseUnsent()
{
    return refuse({Failure::Kind::SendFailed, {}, FConfig.errorString()});
}

bool ConfigExchange::refuse(const Failure &failure)
{
    end();
    FFailure = failure;
    return false;
}

void ConfigExchange::fail(const Failure &failure)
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
    fail(Failure::Kind::NoAnswer);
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
    fail({Failure::Kind::DeviceError, {}, {}, status, code});
}

void ConfigExchange::onPasswordRejected(const QString &peer)
{
    if (FWaiting == Waiting::Nothing || isOtherPeer(peer))
        return;
    fail(Failure::Kind::PasswordRejected);
}
