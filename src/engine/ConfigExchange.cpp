/*
 * Sends one configuration frame at a time and turns the replies that Discovery reports into a
 * single result. Each request calls start to note what it waits for, from which MAC and peer, and
 * then sends through DeviceConfig. The reply handlers drop whatever does not fit that state; the
 * rest pass through end, which clears the wait before a signal goes out, so a receiver can begin
 * the next exchange from its slot.
 */
#include "ConfigExchange.h"

#include "DeviceConfig.h"
#include "DeviceUdpLink.h"

ConfigExchange::ConfigExchange(DeviceUdpLink &link, Discovery &replies, DeviceConfig &config, QObject *parent)
    : QObject(parent), m_link(link), m_config(config)
{
    qRegisterMetaType<ConfigExchange::Failure>();
    // The sender's address is dropped because a record carries its own MAC to match on.
    connect(&replies, &Discovery::recordReceived, this,
            [this](const QString &, const DeviceParamRecord &record) { onRecord(record); });
    connect(&replies, &Discovery::statusReply, this, &ConfigExchange::onStatus);
    connect(&replies, &Discovery::passwordRejected, this, &ConfigExchange::onPasswordRejected);
    // Both timers lead to the same slot; once one has ended the wait, the other finds nothing
    // waiting.
    connect(&link, &DeviceUdpLink::timedOut, this, &ConfigExchange::answerTimedOut);
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setInterval(DeviceUdpLink::ReplyTimeoutMs);
    connect(&m_answerTimer, &QTimer::timeout, this, &ConfigExchange::answerTimedOut);
}

bool ConfigExchange::readParameters(const Bytes6 &mac, const LogRecord &login, const QString &peer)
{
    start(Waiting::Record, mac, peer);
    // refuseUnsent runs only when sending failed, and it returns false itself.
    return m_config.readParameters(mac, login) || refuseUnsent();
}

bool ConfigExchange::writeBasicSettings(const Bytes6 &mac, const LogRecord &login, const BasicFields &fields,
                                        DeviceParamRecord &record, const QString &peer)
{
    start(Waiting::Ack, mac, peer);
    const DeviceConfig::WriteResult result = m_config.writeBasicSettings(mac, login, fields, record);
    switch (result.kind) {
    case DeviceConfig::WriteResult::Sent:
        return true;
    case DeviceConfig::WriteResult::Refused:
        return refuse({Failure::Kind::CheckRefused, result.refusal});
    case DeviceConfig::WriteResult::BadValue:
        return refuse({Failure::Kind::BadValue, {}, result.error});
    case DeviceConfig::WriteResult::SendFailed:
        break;
    }
    return refuse({Failure::Kind::SendFailed, {}, result.error});
}

bool ConfigExchange::saveAndRestart(const Bytes6 &mac, const LogRecord &login, const QString &peer)
{
    start(Waiting::Ack, mac, peer);
    return m_config.saveAndRestart(mac, login) || refuseUnsent();
}

bool ConfigExchange::restart(const Bytes6 &mac, const LogRecord &login, const QString &peer)
{
    start(Waiting::Ack, mac, peer);
    return m_config.restart(mac, login) || refuseUnsent();
}

// Does not look for a wait under way: a second request replaces the first, which then gets no
// signal.
void ConfigExchange::start(Waiting waiting, const Bytes6 &mac, const QString &peer)
{
    // Waiting before the frame leaves, so that no answer can come first.
    m_waiting = waiting;
    m_mac = mac;
    m_peer = peer;
    m_failure = Failure();
    m_answerTimer.start();
}

void ConfigExchange::end()
{
    m_waiting = Waiting::Nothing;
    m_answerTimer.stop();
    // Stopped as well, so that a leftover time-out cannot end the next exchange early.
    m_link.stopReplyTimer();
}

bool ConfigExchange::refuseUnsent()
{
    return refuse({Failure::Kind::SendFailed, {}, m_config.errorString()});
}

// For failures found inside the request call: the caller learns of them by the return value and
// failure().
bool ConfigExchange::refuse(const Failure &failure)
{
    end();
    m_failure = failure;
    return false;
}

void ConfigExchange::fail(const Failure &failure)
{
    end();
    m_failure = failure;
    // Last: a receiver may start the next exchange at once.
    emit failed(failure);
}

void ConfigExchange::answerTimedOut()
{
    if (m_waiting == Waiting::Nothing)
        return;
    fail(Failure::Kind::NoAnswer);
}

void ConfigExchange::onRecord(const DeviceParamRecord &record)
{
    // Records of other controllers, or ones that come during a wait for an acknowledgement, leave
    // the wait running.
    if (m_waiting != Waiting::Record || record.ucUserMAC != m_mac)
        return;
    end();
    emit recordRead(record);
}

void ConfigExchange::onStatus(Discovery::Status status, quint8 code, const QString &peer)
{
    // A read is answered with the record; only an error status ends it.
    if (m_waiting == Waiting::Nothing || isOtherPeer(peer)
        || (m_waiting == Waiting::Record && status == Discovery::Status::Ack))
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
    // Ends a read as well as a write or restart, since each of them sends the login.
    if (m_waiting == Waiting::Nothing || isOtherPeer(peer))
        return;
    fail(Failure::Kind::PasswordRejected);
}
