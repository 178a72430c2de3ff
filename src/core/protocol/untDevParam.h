#pragma once
// The device's 287-byte parameter block, the per-tile login record, and the
// mapping between the block and the basic-settings fields of the main window.
// Every field is a byte or a byte array; unknown bytes travel back unchanged.

#include "untChangeFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

struct TUDP_Dev_Param_Recd
{
    static constexpr int Size = 287;
    static constexpr int WritePrefixSize = 67;   // bytes 0..66 go back with a write
    static constexpr quint8 StaticIPFlag = 0x80;

    quint8 ucSequenceNum = 0;
    quint8 ucCRC = 0;
    quint8 ucVersion = 0;
    quint8 ucFlags = 0;                  // bit 7: static IP
    TBuf2 usLocationURLPort{};           // low byte first
    TBuf2 usHTTPServerPort{};            // low byte first
    quint8 ucUserFlag = 0;
    TBuf4 ulStaticIP{};                  // record order
    TBuf4 ulGatewayIP{};
    TBuf4 ulSubnetMask{};
    std::array<quint8, 16> ucModName{};
    TBuf6 username{};
    TBuf6 Password{};
    quint8 ucNetSendTime = 0;
    TBuf2 uiId{};                        // low byte first
    quint8 ucIdType = 0;
    TBuf6 ucUserMAC{};
    std::array<quint8, 8> ucReserved{};
    std::array<quint8, 189> PortArr{};
    quint8 OutputMax = 0;
    quint8 InputMax = 0;
    quint8 PwmMax = 0;
    std::array<quint8, 5> Unused{};
    TBuf4 OutputStatus{};
    std::array<quint8, 18> PWMArr{};
    quint8 usFlag = 0;

    // Nothing unless the data is exactly 287 bytes.
    static std::optional<TUDP_Dev_Param_Recd> fromBytes(QByteArrayView data);
    QByteArray toBytes() const;
    QByteArray writePrefix() const;

    quint16 httpPort() const { return Buf2ToUInt(usHTTPServerPort); }
    quint16 deviceId() const { return Buf2ToUInt(uiId); }
    QString modName() const { return BufToStr(ucModName); }
    // "O / I / P" as the tile shows the counts.
    QString countsText() const;
};
using PUDP_Dev_Param_Recd = TUDP_Dev_Param_Recd *;

struct TLog_Rec
{
    static constexpr int Size = 13;
    bool IsLog = false;
    TBuf6 UsrName{};
    TBuf6 Password{};

    static TLog_Rec withCredentials(const QString &userName, const QString &password);
};

// Texts of the basic-settings fields, as the edits hold them.
struct TBasicFields
{
    QString UPNP;
    QString Http;
    QString DevID;
    QString DevType;
    QString User;
    QString PSD;
    QString DevName;
    QString MAC;
    int IPType = 0;          // 0 DHCP, 1 or later static
    QString StaticIP;
    QString Gateway;
    QString Mask;
};

TBasicFields RecordToBasicFields(const TUDP_Dev_Param_Recd &rec);

// The checks before a write, in their order; the text key of the first that
// fails, or an empty text. A field that is not a number raises EConvertError.
QString CheckBasicFields(const TBasicFields &fields);

// Converts every field first and changes the record only when all of them
// converted; raises EConvertError and leaves the record untouched otherwise.
void BasicFieldsToRecord(const TBasicFields &fields, TUDP_Dev_Param_Recd &rec);
