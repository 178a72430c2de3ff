/*
 * Builds the frames sent during a web upgrade, decodes the replies, and works out which part of
 * the image a block number covers. No state is kept between calls: a number from nextBlock() gives
 * a range through webUpBlockAt, and the bytes of that range go into webUpBlockFrame.
 */
#include "protocol/uploadframes.h"

QByteArray webUpRequestFrame()
{
    return QByteArray(6, char(0xFF));
}

QByteArray webUpBlockFrame(quint16 number, QByteArrayView data)
{
    const qsizetype length = qMin<qsizetype>(data.size(), WebUpBlockSize);
    QByteArray frame;
    frame.reserve(4 + length);
    frame.append(char(0x00));
    frame.append(char(0x03));
    frame.append(char((number >> 8) & 0xFF));
    frame.append(char(number & 0xFF));
    frame.append(data.data(), length);
    return frame;
}

WebUpReply decodeWebUpReply(QByteArrayView bytes)
{
    WebUpReply reply;
    if (bytes.size() != 4)
        return reply;
    const auto b = [&](int i) { return quint8(bytes.at(i)); };
    if (b(0) == 0x00 && b(1) == 0x04) {
        reply.kind = WebUpReply::Acknowledge;
        reply.block = quint16(b(2) * 256 + b(3));
    } else if (b(0) == 0xAA && b(1) == 0xAA && b(2) == 0xAA && b(3) == 0xAA) {
        reply.kind = WebUpReply::Ready;
    }
    return reply;
}

WebUpBlock webUpBlockAt(quint16 number, qint64 imageSize)
{
    WebUpBlock block;
    block.offset = qint64(WebUpBlockSize) * number;
    if (imageSize < block.offset || imageSize <= 0) {
        block.pastEnd = imageSize < block.offset;
        return block;
    }
    // For 1024 bytes, block 1 carries 512 and reaches 100 percent, block 2 starts exactly at the
    // end and carries 0, and block 3 is past the end.
    block.length = block.offset == imageSize ? 0 : qMin<qint64>(WebUpBlockSize, imageSize - block.offset);
    block.percent = int(100 * (block.offset + block.length) / imageSize);
    return block;
}
