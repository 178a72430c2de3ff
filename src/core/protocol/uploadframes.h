#pragma once
// Web upgrade frames on TCP port 1902: the six-byte request, numbered data
// blocks of at most 512 bytes, and the device's ready and acknowledgement
// replies. A reply counts only when one read delivers exactly its four bytes.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

constexpr quint16 WebUpPort = 1902;
constexpr int WebUpBlockSize = 512;

// FF FF FF FF FF FF: asks the device to take a new image.
QByteArray webUpRequestFrame();

// 00 03 NH NL and the data bytes (at most WebUpBlockSize).
QByteArray webUpBlockFrame(quint16 number, QByteArrayView data);

struct WebUpReply
{
    enum Kind {
        Ignored,    // anything else, split or glued replies included
        Ready,      // AA AA AA AA: send block 0
        Acknowledge // 00 04 NH NL: block N arrived
    };
    Kind kind = Ignored;
    quint16 block = 0;  // the acknowledged block

    // The block the device asks for next (the acknowledged one plus one,
    // modulo 65536; 0 after Ready).
    quint16 nextBlock() const { return kind == Acknowledge ? quint16(block + 1) : 0; }
};
WebUpReply decodeWebUpReply(QByteArrayView bytes);

// Where block number starts in an image of imageSize bytes and how many data
// bytes it carries. A size that is a whole number of blocks ends with a block
// without data, so the device knows the block before it was the last.
struct WebUpBlock
{
    bool pastEnd = false;  // the image is complete; nothing more to send
    qint64 offset = 0;
    qint64 length = 0;
    int percent = 0;       // progress once this block is sent, truncated
};
WebUpBlock webUpBlockAt(quint16 number, qint64 imageSize);
