/*
 * Appends traffic frames to a file as UTF-8 lines and remembers a failed write in a flag that only
 * a later successful open() clears.
 */
#include "TrafficLogFile.h"

#include <QFileInfo>

TrafficLogFile::TrafficLogFile(QObject *parent) : QObject(parent) {}

TrafficLogFile::~TrafficLogFile() = default;

bool TrafficLogFile::open(const QString &path, QString *error)
{
    m_file.close();
    m_file.setFileName(path);
    if (QFileInfo(path).isDir()) {
        *error = QStringLiteral("it is a folder");
        return false;
    }
    // The mode applies only to a file made here; an existing file keeps its own.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = m_file.errorString();
        return false;
    }
    m_ok = true;
    return true;
}

void TrafficLogFile::write(const TrafficFrame &frame)
{
    if (!m_file.isOpen())
        return;
    const QByteArray line = trafficLogLine(frame).toUtf8() + '\n';
    // A short write counts as a failure too, and the flush makes errors held back by buffering
    // show up at this frame.
    if (m_file.write(line) != line.size() || !m_file.flush())
        m_ok = false;
}
