#pragma once
// The same basic settings written to several controllers, one after the
// other: each device's record is read first, only the fields given replace
// its values, the single write's checks run on the result, and the device's
// answer (or the reply time-out) ends that device before the next begins.
// Fields that name one device (address, name, ID, MAC) are not offered.

#include "ConfigExchange.h"
#include "protocol/DeviceParamRecord.h"

#include <QList>
#include <QObject>
#include <QMetaType>
#include <QString>

#include <optional>

class DeviceConfig;
class DeviceList;
class DeviceUdpLink;
class Discovery;

// The fields to change; an empty optional leaves the device's own value.
struct BatchFields
{
    std::optional<bool> dhcp;
    std::optional<QString> gateway;
    std::optional<QString> mask;
    std::optional<QString> httpPort;
    std::optional<QString> upnpPort;
    std::optional<QString> idType;

    enum class Field { None, Gateway, Mask, HttpPort, UpnpPort, IdType };

    bool isEmpty() const;
    // The first field whose text has not the form it needs (a dotted IPv4
    // address, a port 1..65535, an ID type 0..255); None when all have.
    Field firstBadField() const;
    // The fields given, over the device's own.
    void applyTo(BasicFields &fields) const;
};

// One device of a batch and what became of it.
struct BatchDevice
{
    enum class Outcome {
        Pending,
        Written,          // the device acknowledged the write
        PasswordRejected, // the device refused the credentials
        DeviceError,      // the device answered with an error status
        CheckRefused,     // the values failed the write's checks (refusal)
        BadValue,         // a value did not convert (detail)
        NoAnswer,         // the reply time-out ran out
        SendFailed,       // the frame could not leave (detail)
        NotController,    // no MAC or a remote device: nothing to write to
        Cancelled,        // the batch was cancelled before this device
    };

    quint64 id = 0;
    QString name;
    std::optional<Bytes6> mac;
    QString address;
    bool remote = false;
    LogRecord login;

    Outcome outcome = Outcome::Pending;
    BasicFieldsRefusal refusal = BasicFieldsRefusal::None;
    QString detail;
    quint8 statusCode = 0;

    bool succeeded() const { return outcome == Outcome::Written; }
};
Q_DECLARE_METATYPE(BatchDevice)

class BatchSettingsRun : public QObject
{
    Q_OBJECT
public:
    BatchSettingsRun(DeviceUdpLink &link, Discovery &replies, DeviceConfig &config, DeviceList &devices,
                     QObject *parent = nullptr);

    // The devices of the list with these ids, in the order given; ids no
    // longer listed are left out.
    static QList<BatchDevice> devicesOf(const DeviceList &devices, const QList<quint64> &ids);

    // Starts with the first device; false (nothing sent) while a batch runs,
    // with no device, no field, or a field of the wrong form.
    bool start(const QList<BatchDevice> &devices, const BatchFields &fields);
    // Ends the batch once the device in hand has answered or timed out; the
    // devices after it count as cancelled.
    void cancel();
    bool isRunning() const { return m_running; }
    const QList<BatchDevice> &devices() const { return m_devices; }
    int succeededCount() const;

public slots:
    // The wait for the device in hand ran out; public so that tests need
    // not wait.
    void answerTimedOut();

signals:
    void deviceStarted(int index);
    void deviceFinished(int index, const BatchDevice &result);
    void finished();

private:
    // Starts devices until one waits for an answer or none is left.
    void runFrom(int index);
    // True when the device now waits for an answer.
    bool begin(int index);
    bool write(const DeviceParamRecord &record);
    void finishFailed(const ConfigExchange::Failure &failure);
    void finishDevice(BatchDevice::Outcome outcome);
    void next();

    void onRecord(const DeviceParamRecord &record);

    ConfigExchange m_exchange;
    DeviceList &m_list;
    QList<BatchDevice> m_devices;
    BatchFields m_fields;
    DeviceParamRecord m_written;
    int m_current = -1;
    bool m_running = false;
    bool m_cancelled = false;
};
