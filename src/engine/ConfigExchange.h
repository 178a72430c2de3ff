#pragma once
// One configuration frame to one controller and the answer it waits for: the
// parameter record after a read, the acknowledgement after a write, a save or
// a restart. That answer, an error status, a refusal of the credentials or
// the reply time-out ends the exchange; whatever arrives while none is under
// way is not its business.
//
// The link's reply timer ends a wait too, but any datagram of another device
// on the configuration port stops that timer: the exchange keeps a timer of
// its own, so no wait outlasts the reply time-out.

#include "Discovery.h"
#include "protocol/DeviceParamRecord.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimer>

class DeviceConfig;
class DeviceUdpLink;

class ConfigExchange : public QObject
{
    Q_OBJECT
public:
    struct Failure
    {
        enum class Kind {
            SendFailed,       // the frame could not leave (detail)
            CheckRefused,     // the values failed the write's checks (refusal)
            BadValue,         // a value did not convert (detail)
            PasswordRejected, // the device refused the credentials
            DeviceError,      // the device answered with an error status (status, statusCode)
            NoAnswer,         // the reply time-out ran out
        };
        Failure(Kind kind = Kind::NoAnswer, BasicFieldsRefusal refusal = BasicFieldsRefusal::None,
                const QString &detail = {}, Discovery::Status status = Discovery::Status::OtherError,
                quint8 statusCode = 0)
            : kind(kind), refusal(refusal), detail(detail), status(status), statusCode(statusCode)
        {
        }
        Kind kind;
        BasicFieldsRefusal refusal;
        QString detail;
        Discovery::Status status;
        quint8 statusCode;
    };

    ConfigExchange(DeviceUdpLink &link, Discovery &replies, DeviceConfig &config, QObject *parent = nullptr);

    // Each sends one frame and is true while it waits for the answer, which
    // comes by signal. False when nothing went out or the values were
    // refused before sending: failure() says why, and no signal follows.
    // peer, when not empty, is the device's address: status replies carry
    // no MAC, so one from another address is not this device's.
    bool readParameters(const Bytes6 &mac, const LogRecord &login, const QString &peer = {});
    // Writes fields over record (the device's last), which then holds the
    // values sent.
    bool writeBasicSettings(const Bytes6 &mac, const LogRecord &login, const BasicFields &fields,
                            DeviceParamRecord &record, const QString &peer = {});
    bool saveAndRestart(const Bytes6 &mac, const LogRecord &login, const QString &peer = {});
    bool restart(const Bytes6 &mac, const LogRecord &login, const QString &peer = {});

    bool isWaiting() const { return m_waiting != Waiting::Nothing; }
    const Failure &failure() const { return m_failure; }

public slots:
    // The wait ran out; public so that tests need not wait.
    void answerTimedOut();

signals:
    void recordRead(const DeviceParamRecord &record);
    void acknowledged();
    void failed(const ConfigExchange::Failure &failure);

private:
    enum class Waiting { Nothing, Record, Ack };

    void start(Waiting waiting, const Bytes6 &mac, const QString &peer);
    void end();
    // Ends the exchange: refuse() for a frame that never left, fail() by signal.
    bool refuse(const Failure &failure);
    // The frame could not leave: the link's error.
    bool refuseUnsent();
    void fail(const Failure &failure);

    void onRecord(const DeviceParamRecord &record);
    void onStatus(Discovery::Status status, quint8 code, const QString &peer);
    void onPasswordRejected(const QString &peer);
    bool isOtherPeer(const QString &peer) const { return !m_peer.isEmpty() && peer != m_peer; }

    DeviceUdpLink &m_link;
    DeviceConfig &m_config;
    QTimer m_answerTimer{this};
    Waiting m_waiting = Waiting::Nothing;
    Bytes6 m_mac{};
    QString m_peer;
    Failure m_failure;
};
Q_DECLARE_METATYPE(ConfigExchange::Failure)
