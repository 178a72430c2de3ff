#pragma once
// A picture as the build rendered it, kept as its premultiplied pixels so the
// program takes it as it is, with nothing to decode: "TXPX", the width and
// the height (32-bit little-endian), then the rows of 32-bit ARGB pixels.

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QtEndian>

#include <cstring>

namespace DrawnPixels {

inline constexpr char Magic[4] = {'T', 'X', 'P', 'X'};
inline constexpr qsizetype HeaderSize = 12;

inline QByteArray toBytes(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qsizetype rowBytes = qsizetype(image.width()) * 4;
    QByteArray bytes(HeaderSize + rowBytes * image.height(), Qt::Uninitialized);
    char *out = bytes.data();
    std::memcpy(out, Magic, 4);
    qToLittleEndian<quint32>(quint32(image.width()), out + 4);
    qToLittleEndian<quint32>(quint32(image.height()), out + 8);
    out += HeaderSize;
    for (int y = 0; y < image.height(); ++y, out += rowBytes)
        qToLittleEndian<quint32>(image.constScanLine(y), image.width(), out);
    return bytes;
}

// Its size; invalid when the bytes are not such a picture.
inline QSize sizeOf(QByteArrayView bytes)
{
    if (bytes.size() < HeaderSize || std::memcmp(bytes.data(), Magic, 4) != 0)
        return QSize();
    const quint32 width = qFromLittleEndian<quint32>(bytes.data() + 4);
    const quint32 height = qFromLittleEndian<quint32>(bytes.data() + 8);
    if (width == 0 || height == 0 || width > 0x4000 || height > 0x4000
        || bytes.size() != HeaderSize + qsizetype(width) * 4 * qsizetype(height))
        return QSize();
    return QSize(int(width), int(height));
}

// Null when the bytes are not such a picture.
inline QImage fromBytes(QByteArrayView bytes)
{
    const QSize size = sizeOf(bytes);
    if (!size.isValid())
        return QImage();
    const qsizetype rowBytes = qsizetype(size.width()) * 4;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    const char *in = bytes.data() + HeaderSize;
    for (int y = 0; y < image.height(); ++y, in += rowBytes)
        qFromLittleEndian<quint32>(in, size.width(), image.scanLine(y));
    return image;
}

} // namespace DrawnPixels
