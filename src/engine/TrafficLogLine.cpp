/*
 * Turns traffic frames into log text and masks passwords on the way. trafficLogLine() puts the
 * columns together and leaves the bytes to trafficHexText(), which asks passwordOffsets() where to
 * mask, for the two UDP tags only. The functions keep no state and can be called in any order.
 */
#include "TrafficLogLine.h"

#include "protocol/udpframes.h"
#include "protocol/DeviceParamRecord.h"

#include <QList>

namespace {

// Password bytes inside the buffers the UDP trace sees.
constexpr int FramePasswordOffset = 15;  // general request frame
constexpr int RecordPasswordOffset = 43; // parameter record
constexpr int FramePayloadOffset = 21;   // write frame: record prefix follows
constexpr int PasswordSize = 6;

bool isGeneralFrame(QByteArrayView buf)
{
    // Header FF and a length byte that counts from the command to the end
    // of the payload: 19 + N for a frame of 22 + N bytes.
    return buf.size() >= ParamFrameSize && quint8(buf[0]) == 0xFF && int(quint8(buf[1])) == buf.size() - 3;
}

// The size of a bare record is tested first. A general frame has one password in its header and,
// when it is long enough, a second one in the record prefix it carries.
QList<int> passwordOffsets(QByteArrayView buf)
{
    QList<int> offsets;
    if (buf.size() == DeviceParamRecord::Size) {
        offsets << RecordPasswordOffset;
    } else if (isGeneralFrame(buf)) {
        offsets << FramePasswordOffset;
        // The least size is 21 + 43 + 6 + 1 = 71: the password fills bytes 64 to 69, and one byte
        // follows the payload.
        if (buf.size() >= FramePayloadOffset + RecordPasswordOffset + PasswordSize + 1)
            offsets << FramePayloadOffset + RecordPasswordOffset;
    }
    return offsets;
}

} // namespace

QString trafficHexText(QByteArrayView bytes, int tag)
{
    QList<bool> masked(bytes.size(), false);
    if (tag == TagUDPSend || tag == TagUDPReceive) {
        for (int offset : passwordOffsets(bytes))
            for (int i = offset; i < offset + PasswordSize && i < bytes.size(); ++i)
                masked[i] = true;
    }
    QString text;
    // Three characters a byte: two digits or asterisks, and the blank.
    text.reserve(3 * int(bytes.size()));
    static constexpr char digits[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (masked[i]) {
            text += QLatin1String("**");
        } else {
            const quint8 b = quint8(bytes[i]);
            text += QLatin1Char(digits[b >> 4]);
            text += QLatin1Char(digits[b & 0x0F]);
        }
        text += QLatin1Char(' ');
    }
    return text;
}

QString trafficDirection(int tag)
{
    switch (tag) {
    case TagTCPSend: return QStringLiteral("TCP >");
    case TagTCPReceive: return QStringLiteral("TCP <");
    case TagUDPSend: return QStringLiteral("UDP >");
    case TagUDPReceive: return QStringLiteral("UDP <");
    default: return QStringLiteral("?    ");
    }
}

QString trafficLogLine(const TrafficFrame &frame)
{
    const QString peer = frame.peer.isEmpty() ? QStringLiteral("-") : frame.peer;
    return frame.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1String("  ")
        + trafficDirection(frame.tag) + QLatin1String("  ") + peer.leftJustified(TrafficPeerWidth)
        + QLatin1String("  ") + trafficHexText(frame.bytes, frame.tag);
}

QString trafficPeerHost(const QString &peer)
{
    // The last colon counts, since an IPv6 address has colons of its own.
    const qsizetype colon = peer.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? peer : peer.left(colon);
}

QString trafficPeer(const QString &host, quint16 port)
{
    return host + QLatin1Char(':') + QString::number(port);
}
