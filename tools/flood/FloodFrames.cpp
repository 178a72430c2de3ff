#include "FloodFrames.h"

#include "protocol/udpframes.h"
#include "protocol/DeviceParamRecord.h"

namespace flood {

namespace {

constexpr int MaxDatagram = 1472;   // one Ethernet frame of UDP payload

} // namespace

const char *KindName(Kind kind)
{
    switch (kind) {
    case Kind::RandomBytes: return "random";
    case Kind::TruncatedFrame: return "truncated";
    case Kind::OverlongFrame: return "overlong";
    case Kind::BadCheckSum: return "badchecksum";
    case Kind::Announcement: return "announcement";
    case Kind::StatusReply: return "status";
    case Kind::RandomRecord: return "record";
    case Kind::ModuleReply: return "module";
    case Kind::Count: break;
    }
    return "?";
}

int FloodFrames::between(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(m_random);
}

QByteArray FloodFrames::randomBytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(between(0, 255));
    return b;
}

QByteArray FloodFrames::someWholeFrame()
{
    switch (between(0, 2)) {
    case 0: {
        const Bytes4 ip{10, 66, 0, quint8(between(0, 255))};
        Bytes6 mac{};
        for (quint8 &m : mac)
            m = quint8(between(0, 255));
        return buildAnnounce(ip, mac);
    }
    case 1:
        return randomBytes(DeviceParamRecord::Size);
    default:
        return QByteArray::fromHex("FF0103") + QByteArray(1, char(UdpStatusAck));
    }
}

Datagram FloodFrames::next()
{
    return make(Kind(between(0, KindCount - 1)));
}

Datagram FloodFrames::make(Kind kind)
{
    Datagram d;
    d.kind = kind;
    switch (kind) {
    case Kind::RandomBytes:
        d.bytes = randomBytes(between(0, MaxDatagram));
        // Now and then from a port that is neither of the device ports.
        d.sourcePort = between(0, 7) == 0 ? 0 : 1901;
        d.targetPort = between(0, 1) ? 1901 : 48899;
        break;
    case Kind::TruncatedFrame: {
        const QByteArray whole = someWholeFrame();
        d.bytes = whole.left(between(0, int(whole.size()) - 1));
        break;
    }
    case Kind::OverlongFrame: {
        d.bytes = someWholeFrame();
        d.bytes += randomBytes(between(1, MaxDatagram - int(d.bytes.size())));
        break;
    }
    case Kind::BadCheckSum: {
        Bytes6 mac{};
        Bytes6 user{};
        Bytes6 password{};
        for (quint8 &m : mac)
            m = quint8(between(0, 255));
        const quint8 command = quint8(between(1, 5));
        QByteArray frame = buildParamFrame(command, mac, user, password,
                                           command == UdpCmdWriteParam ? randomBytes(DeviceParamRecord::WritePrefixSize)
                                                                       : QByteArray());
        frame[frame.size() - 1] = char(quint8(frame.back()) + quint8(between(1, 255)));
        d.bytes = frame;
        break;
    }
    case Kind::Announcement:
        d.bytes = randomBytes(AnnounceSize);
        d.bytes[0] = char(0xFF);
        d.bytes[1] = char(0x24);
        d.bytes[2] = char(0x01);
        break;
    case Kind::StatusReply: {
        static constexpr quint8 codes[] = {UdpStatusAck, UdpStatusOtherErr, UdpStatusPswdErr};
        d.bytes = QByteArray::fromHex("FF01") + QByteArray(1, char(between(0, 255)))
                  + QByteArray(1, char(codes[between(0, 2)]));
        break;
    }
    case Kind::RandomRecord:
        d.bytes = randomBytes(DeviceParamRecord::Size);
        break;
    case Kind::ModuleReply: {
        QByteArray text = QByteArrayLiteral("10.66.0.") + QByteArray::number(between(0, 255)) + ',';
        for (int i = 0; i < 6; ++i)
            text += QByteArray::number(between(0, 255), 16).rightJustified(2, '0').toUpper();
        text += ',' + QByteArrayLiteral("Flood") + QByteArray::number(between(0, 9999));
        switch (between(0, 3)) {
        case 0: text.truncate(between(0, int(text.size()))); break;          // cut short
        case 1: text += randomBytes(between(1, 200)); break;                 // trailing bytes
        case 2: text.replace(',', randomBytes(1)); break;                    // separators gone
        default: break;                                                      // whole
        }
        d.bytes = text;
        d.sourcePort = 48899;
        d.targetPort = 48899;
        break;
    }
    case Kind::Count:
        break;
    }
    return d;
}

QByteArray FloodFrames::ValidRecord(const QString &name, const std::array<quint8, 4> &ip,
                                    const std::array<quint8, 6> &mac)
{
    DeviceParamRecord r;
    r.ucVersion = 0x01;
    r.ucFlags = DeviceParamRecord::StaticIPFlag;
    r.usLocationURLPort = Bytes2{0x40, 0x1F};   // 8000
    r.usHTTPServerPort = Bytes2{80, 0};
    r.ulStaticIP = Bytes4{ip[3], ip[2], ip[1], ip[0]};
    r.ulGatewayIP = Bytes4{1, ip[2], ip[1], ip[0]};
    r.ulSubnetMask = Bytes4{0, 255, 255, 255};
    strToFixedBuf(r.ucModName, name);
    r.uiId = Bytes2{ip[3], 0};
    r.ucUserMAC = mac;
    r.outputMax = 4;
    r.inputMax = 4;
    r.pwmMax = 1;
    return r.toBytes();
}

} // namespace flood
