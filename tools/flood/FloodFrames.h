#pragma once
// The datagrams of the flood: random and malformed frames of every form the
// tool's two UDP bindings read, and well-formed parameter records whose
// arrival a test can check. Pure: bytes out of a seeded generator, no sockets.

#include <QByteArray>
#include <QString>

#include <array>
#include <random>

namespace flood {

// What one datagram of the flood is; the order is the report's.
enum class Kind {
    RandomBytes,      // any length 0..1472, any bytes
    TruncatedFrame,   // the first bytes of an announcement, a record or a status reply
    OverlongFrame,    // a whole announcement or record with bytes after it
    BadCheckSum,      // a configuration frame with the right first bytes and a wrong checksum
    Announcement,     // FF 24 01 with a random address and MAC
    StatusReply,      // FF 01 x with ack, other error or password error
    RandomRecord,     // 287 random bytes: the length alone makes it a parameter record
    ModuleReply,      // "ip,MAC,name" text, some of it broken
    Count
};

constexpr int KindCount = int(Kind::Count);
const char *KindName(Kind kind);

// Where a datagram goes and which source port it comes from: the tool tells
// controller datagrams (from 1901) from module replies (from 48899) by it.
struct Datagram
{
    Kind kind = Kind::RandomBytes;
    QByteArray bytes;
    quint16 sourcePort = 1901;   // 1901, 48899 or 0 for any port
    quint16 targetPort = 1901;   // 1901 or 48899
};

class FloodFrames
{
public:
    explicit FloodFrames(quint32 seed) : m_random(seed) {}

    // One malformed or random datagram of a random kind.
    Datagram next();
    // One of the given kind.
    Datagram make(Kind kind);

    // A well-formed parameter record of a controller named name at ip
    // (wire order) with this MAC: what a read of that controller answers.
    static QByteArray ValidRecord(const QString &name, const std::array<quint8, 4> &ip,
                                  const std::array<quint8, 6> &mac);

private:
    QByteArray randomBytes(int size);
    int between(int low, int high);   // inclusive
    QByteArray someWholeFrame();

    std::mt19937 m_random;
};

} // namespace flood
