#pragma once
// Configuration frames to one controller, addressed by its MAC and sent with
// its credentials: read the parameters, write the basic settings, save and
// restart, restart. The replies come back through Discovery.

#include "protocol/DeviceParamRecord.h"

#include <QObject>
#include <QString>

class DeviceUdpLink;

class DeviceConfig : public QObject
{
    Q_OBJECT
public:
    // What became of a basic-settings write.
    struct WriteResult
    {
        enum Kind { Sent, Refused, BadValue, SendFailed };
        Kind kind = Sent;
        BasicFieldsRefusal refusal = BasicFieldsRefusal::None; // Refused: the first check that failed
        QString error;       // BadValue, SendFailed: what went wrong
    };

    explicit DeviceConfig(DeviceUdpLink &link, QObject *parent = nullptr);

    // Each false when the frame could not leave (errorString() says why).
    bool readParameters(const Bytes6 &mac, const LogRecord &login);
    bool saveAndRestart(const Bytes6 &mac, const LogRecord &login);
    bool restart(const Bytes6 &mac, const LogRecord &login);

    // Checks the fields, converts them into record (all or nothing) and
    // sends the write frame with the record's first 132 bytes.
    WriteResult writeBasicSettings(const Bytes6 &mac, const LogRecord &login, const BasicFields &fields,
                                   DeviceParamRecord &record);

    QString errorString() const;

private:
    DeviceUdpLink &m_link;
};
