#pragma once
// The kernel's view of a UDP socket on a local port of this network
// namespace (/proc/net/udp): what waits in its queue and how many datagrams
// it dropped because the queue was full. A datagram dropped there never
// reached the program.

#include <QFile>
#include <QString>
#include <QStringList>

struct KernelUdpSocket
{
    qint64 queuedBytes = -1;
    qint64 drops = -1;
};

// -1 in both when no socket is bound to the port here.
inline KernelUdpSocket ReadKernelUdpSocket(quint16 port)
{
    QFile file(QStringLiteral("/proc/net/udp"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    file.readLine(); // the header
    const QString localPort = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    while (!file.atEnd()) {
        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode ref pointer drops
        const QStringList f = QString::fromLatin1(file.readLine()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() < 13 || !f.at(1).endsWith(localPort))
            continue;
        bool ok = false;
        KernelUdpSocket socket;
        socket.queuedBytes = f.at(4).section(QLatin1Char(':'), 1).toLongLong(&ok, 16);
        socket.drops = f.at(12).trimmed().toLongLong();
        return ok ? socket : KernelUdpSocket{};
    }
    return {};
}
