/*
 * Builds and reads the UDP configuration frames. The builders and parseParamFrame share
 * frameCheckSum, which covers everything between the leading 0xFF and the checksum byte.
 * classifyUdpReply picks the kind of a reply from its size and marker bytes; after an Announce
 * result, announceIp and announceMac extract the addresses. buildAnnounce and parseParamFrame
 * cover the device's side of the exchange.
 */
#include "udpframes.h"

#include "DeviceParamRecord.h"

namespace {

quint8 byteAt(QByteArrayView v, qsizetype i)
{
    return quint8(v.at(i));
}

// The caller must make sure that offset + N does not exceed the view's size.
template <std::size_t N>
void copyOut(QByteArrayView v, qsizetype offset, std::array<quint8, N> &dest)
{
    for (std::size_t i = 0; i < N; ++i)
        dest[i] = byteAt(v, offset + qsizetype(i));
}

} // namespace

quint8 frameCheckSum(const quint8 *bytes, int count)
{
    // Wrapping at 65536 does no harm, because that is a multiple of 256 and the low byte stays
    // right.
    quint16 sum = 0;
    for (int i = 0; i < count; ++i)
        sum = quint16(sum + bytes[i]);
    return quint8(sum & 0xFF);
}

quint8 frameCheckSum(QByteArrayView bytes)
{
    return frameCheckSum(reinterpret_cast<const quint8 *>(bytes.data()), int(bytes.size()));
}

QByteArray searchFrame()
{
    QByteArray f(4, '\0');
    f[0] = char(0xFF);
    f[1] = char(0x01);
    f[2] = char(UdpCmdSearch);
    f[3] = char(frameCheckSum(QByteArrayView(f).sliced(1, 2)));
    return f;
}

QByteArray buildParamFrame(quint8 command, const Bytes6 &mac, const Bytes6 &userName,
                           const Bytes6 &password, QByteArrayView payload)
{
    const qsizetype n = payload.size();
    QByteArray f(ParamFrameSize + n, '\0');
    f[0] = char(0xFF);
    // Counts the command, 18 address and credential bytes and the payload. A 67-byte payload gives
    // 86; from 237 payload bytes on, the value wraps, and parseParamFrame applies the same mask.
    f[1] = char((19 + n) & 0xFF);
    f[2] = char(command);
    for (int i = 0; i < 6; ++i) {
        f[3 + i] = char(mac[i]);
        f[9 + i] = char(userName[i]);
        f[15 + i] = char(password[i]);
    }
    for (qsizetype i = 0; i < n; ++i)
        f[21 + i] = payload.at(i);
    // Bytes 1 to 20 + N; the checksum byte itself is still zero.
    f[21 + n] = char(frameCheckSum(QByteArrayView(f).sliced(1, 20 + n)));
    return f;
}

UdpReply classifyUdpReply(QByteArrayView d)
{
    UdpReply r;
    // Length comes first because 0x45 has two meanings: the header of a 2-byte checksum error and
    // the status in a 4-byte reply.
    switch (d.size()) {
    case 2:
        if (byteAt(d, 0) == UdpCheckErrHeader) {
            r.kind = UdpReply::CheckErr;
            r.code = byteAt(d, 1);
        }
        break;
    case 4:
        if (byteAt(d, 0) == 0xFF && byteAt(d, 1) == 0x01) {
            // Byte 2 is not examined. A search frame, FF 01 01 02, also gets this far but stays
            // Ignored, since 0x02 is no status code.
            switch (byteAt(d, 3)) {
            case UdpStatusAck: r.kind = UdpReply::Ack; break;
            case UdpStatusOtherErr: r.kind = UdpReply::OtherErr; break;
            case UdpStatusPswdErr: r.kind = UdpReply::PswdErr; break;
            default: break;
            }
        }
        break;
    case AnnounceSize:
        if (byteAt(d, 0) == 0xFF && byteAt(d, 1) == 0x24 && byteAt(d, 2) == 0x01)
            r.kind = UdpReply::Announce;
        break;
    case DeviceParamRecord::Size:
        r.kind = UdpReply::ParamRecord;
        break;
    default:
        break;
    }
    return r;
}

// Data too short to hold the address gives a null string; announceMac answers with six zero bytes
// instead.
QString announceIp(QByteArrayView a)
{
    if (a.size() < AnnounceIPOffset + 4)
        return QString();
    return ipToStr(reinterpret_cast<const quint8 *>(a.data()) + AnnounceIPOffset);
}

Bytes6 announceMac(QByteArrayView a)
{
    Bytes6 mac{};
    if (a.size() >= AnnounceMACOffset + 6)
        copyOut(a, AnnounceMACOffset, mac);
    return mac;
}

QByteArray buildAnnounce(const Bytes4 &ip, const Bytes6 &mac)
{
    // Bytes that are not set below, 3, 4 and 15 to 35, stay zero.
    QByteArray a(AnnounceSize, '\0');
    a[0] = char(0xFF);
    a[1] = char(AnnounceSize);
    a[2] = char(UdpCmdSearch);
    for (int i = 0; i < 4; ++i)
        a[AnnounceIPOffset + i] = char(ip[i]);
    for (int i = 0; i < 6; ++i)
        a[AnnounceMACOffset + i] = char(mac[i]);
    return a;
}

ParamFrameCheck parseParamFrame(QByteArrayView f, ParamFrame *out)
{
    // The size test must come first, as it protects the byte reads after it. Size less 3 equals
    // the 19 + N that buildParamFrame stores.
    if (f.size() < ParamFrameSize || byteAt(f, 0) != 0xFF
        || byteAt(f, 1) != quint8((f.size() - 3) & 0xFF))
        return ParamFrameCheck::BadForm;
    const qsizetype last = f.size() - 1;
    if (frameCheckSum(f.sliced(1, last - 1)) != byteAt(f, last))
        return ParamFrameCheck::BadCheckSum;
    // A null out means check only. On a failed check, out keeps its old contents.
    if (out) {
        out->command = byteAt(f, 2);
        copyOut(f, 3, out->mac);
        copyOut(f, 9, out->userName);
        copyOut(f, 15, out->password);
        // For the smallest frame, last is 21 and the payload is empty.
        out->payload = f.sliced(21, last - 21).toByteArray();
    }
    return ParamFrameCheck::Ok;
}
