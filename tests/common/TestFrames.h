#pragma once
// Devices and frames that several tests send to the tool: two controllers
// of the test LAN, their announcements, and the web upgrade's four-byte
// device frames with a reproducible image.

#include "protocol/udpframes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

inline const QString Dev1 = QStringLiteral("10.66.0.11");
inline const QString Dev2 = QStringLiteral("10.66.0.12");
inline const Bytes6 Mac1{0xD8, 0xB0, 0x4C, 0, 0, 1};
inline const Bytes6 Mac2{0xD8, 0xB0, 0x4C, 0, 0, 2};

// The 36-byte answer of the controller at ip to the search frame.
inline QByteArray announce(const QString &ip, const Bytes6 &mac)
{
    const QStringList p = ip.split(QLatin1Char('.'));
    return buildAnnounce(Bytes4{quint8(p[0].toUInt()), quint8(p[1].toUInt()), quint8(p[2].toUInt()),
                               quint8(p[3].toUInt())},
                         mac);
}

// 00 code NH NL: an upgrade frame with a block number.
inline QByteArray frame(quint8 code, int number)
{
    QByteArray f;
    f.append(char(0x00));
    f.append(char(code));
    f.append(char((number >> 8) & 0xFF));
    f.append(char(number & 0xFF));
    return f;
}

// An image of size bytes that no two neighbouring blocks share.
inline QByteArray pattern(int size)
{
    QByteArray image(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 31 + 7) & 0xFF);
    return image;
}

inline const QByteArray Ready(4, char(0xAA));
