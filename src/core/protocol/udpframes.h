#pragma once
// UDP configuration frames on port 1901: the checksum, the request frames and
// the classification of the replies, which differ by their length alone.

#include "Conversions.h"

#include <QByteArray>
#include <QByteArrayView>

constexpr quint16 ParamPort = 1901;       // configuration frames and replies
constexpr quint16 ModulePort = 48899;     // discovery keyword of the other module family
inline constexpr char ModuleKeyword[] = "HF-A11ASSISTHREAD"; // sent without terminator
inline constexpr char BroadcastAddress[] = "255.255.255.255";

enum UdpCommand : quint8 {
    UdpCmdSearch = 1,
    UdpCmdRestart = 2,
    UdpCmdReadParam = 3,
    UdpCmdSaveRestart = 4,
    UdpCmdWriteParam = 5,
};

// Reply status codes (last byte of a 4-byte reply).
constexpr quint8 UdpStatusAck = 0x4B;
constexpr quint8 UdpStatusOtherErr = 0x45;
constexpr quint8 UdpStatusPswdErr = 0x50;
constexpr quint8 UdpCheckErrHeader = 0x45;

constexpr int ParamFrameSize = 22;      // general frame without payload
constexpr int AnnounceSize = 36;        // answer to the search frame
constexpr int AnnounceIPOffset = 5;     // wire order
constexpr int AnnounceMACOffset = 9;

// Sum of the bytes, each unsigned, modulo 256.
quint8 frameCheckSum(const quint8 *bytes, int count);
quint8 frameCheckSum(QByteArrayView bytes);

// FF 01 01 02: header, length 1, command 1, checksum.
QByteArray searchFrame();

// General frame: FF, 19 + N, command, MAC, user name, password, payload, checksum.
QByteArray buildParamFrame(quint8 command, const Bytes6 &mac, const Bytes6 &userName,
                           const Bytes6 &password, QByteArrayView payload = {});

// What a datagram from a device's port 1901 means.
struct UdpReply
{
    enum Kind {
        Ignored,       // no known form
        CheckErr,      // 45 code
        Ack,           // FF 01 x 4B
        OtherErr,      // FF 01 x 45
        PswdErr,       // FF 01 x 50
        Announce,      // FF 24 01 + 33 bytes
        ParamRecord,   // 287 bytes, any content
    };
    Kind kind = Ignored;
    quint8 code = 0;   // the checksum-error code of a CheckErr reply
};

UdpReply classifyUdpReply(QByteArrayView datagram);

// Fields of a 36-byte announcement; the caller has classified it first.
QString announceIp(QByteArrayView announce);
Bytes6 announceMac(QByteArrayView announce);
QByteArray buildAnnounce(const Bytes4 &wireOrderIP, const Bytes6 &mac);

// The parts of a general frame as a receiving device sees them.
struct ParamFrame
{
    quint8 command = 0;
    Bytes6 mac{};
    Bytes6 userName{};
    Bytes6 password{};
    QByteArray payload;
};

enum class ParamFrameCheck { Ok, BadForm, BadCheckSum };
ParamFrameCheck parseParamFrame(QByteArrayView frame, ParamFrame *out);
