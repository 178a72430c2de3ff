#pragma once
// What the end-to-end clients measure of their own process, and the hand-over
// files through which a scenario script and its client keep in step.

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

// Resident memory in KiB from /proc/self/status; -1 when it cannot be read.
inline qint64 ResidentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A file of /proc has no size: read it whole, not up to atEnd().
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Tells the script a step is reached: an empty file at path.
inline bool Signal(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

// Waits, with the event loop running, until path exists; false after ms.
inline bool WaitForFile(const QString &path, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!QFile::exists(path)) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}
