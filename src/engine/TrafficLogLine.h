#pragma once
// One line of the traffic log, the same for the traffic window and a
// --traffic-log file: time with milliseconds, transport and direction, the
// peer as address:port, then every byte as two hexadecimal digits and a
// blank. Password bytes never appear: in UDP configuration frames and
// parameter records they are written as "**".

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QMetaType>
#include <QString>

// Direction tags of the traffic lines.
enum TrafficTag { TagTCPSend = 1, TagTCPReceive = 2, TagUDPSend = 3, TagUDPReceive = 4 };

struct TrafficFrame
{
    QDateTime time;
    int tag = 0;
    QString peer; // "address:port"; empty when not known
    QByteArray bytes;
};
Q_DECLARE_METATYPE(TrafficFrame)

// Columns before the bytes, so that lines line up in a fixed-width font.
constexpr int TrafficPeerWidth = 21; // "255.255.255.255:65535"

// "FF 01 ** ** " with the password bytes of tag's frames masked.
QString trafficHexText(QByteArrayView bytes, int tag);
// "UDP >", "UDP <", "TCP >", "TCP <"; "?    " for any other tag.
QString trafficDirection(int tag);
// "2026-12-15 18:03:04.123  UDP >  10.66.0.255:1901       FF 01 ... ".
QString trafficLogLine(const TrafficFrame &frame);
// The address of a peer text, without the port ("10.66.0.11:5000" gives
// "10.66.0.11").
QString trafficPeerHost(const QString &peer);
// "host:port" as the log writes a peer.
QString trafficPeer(const QString &host, quint16 port);
