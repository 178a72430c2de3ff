#include "TrafficLogFile.h"

#include <QFileInfo>

TrafficLogFile::TrafficLogFile(QObject *parent) : QObject(parent) {}

TrafficLogFile::~TrafficLogFile() = default;

bool TrafficLogFile::open(const QString &path, QString *error)
{
    FFile.close();
    FFile.setFileName(path);
    if (QFileInfo(path).isDir()) {
        *error = QStringLiteral("it is a folder");
        return false;
    }
    // The mode applies only to a file made here; an existing file keeps its own.
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Append,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = FFile.errorString();
        return false;
    }
    FOk = true;
    return true;
}

void TrafficLogFile::write(const TrafficFrame &frame)
{
    if (!FFile.isOpen())
        return;
    const QByteArray line = TrafficLogLine(frame).toUtf8() + '\n';
    if (FFile.write(line) != line.size() || !FFile.flush())
        FOk = false;
}
