#pragma once
// The simulator's trace: one JSON object per line, flushed at once so a test
// can read it while the simulator runs.

#include <QFile>
#include <QString>

namespace sim {

class TSimLog
{
public:
    // Truncates the file. Without a path nothing is written.
    bool open(const QString &path, QString *error);

    // transport "udp" or "tcp", dir "in" or "out", the local port, the peer as
    // address:port, the bytes as hex text (already masked) and what they mean.
    void frame(const QString &transport, const QString &dir, quint16 localPort, const QString &peer,
               const QString &hex, const QString &meaning);
    // Anything else worth a line: start, control commands, images, errors.
    void event(const QString &meaning);

private:
    void write(const QByteArray &line);
    QFile m_file;
};

} // namespace sim
