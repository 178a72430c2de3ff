#pragma once
// The device's 287-byte parameter block, the per-tile login record, and the
// mapping between the block and the basic-settings fields of the main window.
// Every field is a byte or a byte array; unknown bytes travel back unchanged.

#include "Conversions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

struct DeviceParamRecord
{
    static constexpr int Size = 287;
    static constexpr int WritePrefixSize = 67;   // bytes 0..66 go back with a write
    static constexpr quint8 StaticIPFlag = 0x80;

    quint8 ucSequenceNum = 0;
    quint8 ucCRC = 0;
    quint8 ucVersion = 0;
    quint8 ucFlags = 0;                  // bit 7: static IP
    Bytes2 usLocationURLPort{};           // low byte first
    Bytes2 usHTTPServerPort{};            // low byte first
    quint8 ucUserFlag = 0;
    Bytes4 ulStaticIP{};                  // record order
    Bytes4 ulGatewayIP{};
    Bytes4 ulSubnetMask{};
    std::array<quint8, 16> ucModName{};
    Bytes6 username{};
    Bytes6 password{};
    quint8 ucNetSendTime = 0;
    Bytes2 uiId{};                        // low byte first
    quint8 ucIdType = 0;
    Bytes6 ucUserMAC{};
    std::array<quint8, 8> ucReserved{};
    std::array<quint8, 189> portArr{};
    quint8 outputMax = 0;
    quint8 inputMax = 0;
    quint8 pwmMax = 0;
    std::array<quint8, 5> unused{};
    Bytes4 outputStatus{};
    std::array<quint8, 18> pwmArr{};
    quint8 usFlag = 0;

    // Nothing unless the data is exactly 287 bytes.
    static std::optional<DeviceParamRecord> fromBytes(QByteArrayView data);
    QByteArray toBytes() const;
    QByteArray writePrefix() const;

    quint16 httpPort() const { return buf2ToUInt(usHTTPServerPort); }
    quint16 deviceId() const { return buf2ToUInt(uiId); }
    QString modName() const { return bufToStr(ucModName); }
    // "O / I / P" as the tile shows the counts.
    QString countsText() const;
};

struct LogRecord
{
    static constexpr int Size = 13;
    bool isLog = false;
    Bytes6 usrName{};
    Bytes6 password{};

    static LogRecord withCredentials(const QString &userName, const QString &password);
};

// Texts of the basic-settings fields, as the edits hold them.
struct BasicFields
{
    QString upnp;
    QString http;
    QString devId;
    QString devType;
    QString user;
    QString psd;
    QString devName;
    QString mac;
    int ipType = 0;          // 0 DHCP, 1 or later static
    QString staticIp;
    QString gateway;
    QString mask;
};

BasicFields recordToBasicFields(const DeviceParamRecord &rec);

// Why the checks before a write refuse the fields; None when they pass.
enum class BasicFieldsRefusal { None, EqualPorts, UpnpPortOver, HttpPortOver, DevIdOver };

// The checks before a write, in their order: the first that fails, or None.
// A field that is not a number raises ConvertError.
BasicFieldsRefusal checkBasicFields(const BasicFields &fields);

// Converts every field first and changes the record only when all of them
// converted; raises ConvertError and leaves the record untouched otherwise.
void basicFieldsToRecord(const BasicFields &fields, DeviceParamRecord &rec);
