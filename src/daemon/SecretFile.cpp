/*
 * Reads a password from the first line of a file and tells whether others may read that file.
 */
#include "SecretFile.h"

#include <QFile>
#include <QFileInfo>

std::optional<QString> SecretFile::read(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    // Reads at most 4096 bytes. An empty file gives an empty string, not nullopt; blanks at the
    // end stay.
    QByteArray line = f.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

bool SecretFile::readableByOthers(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && (info.permissions() & QFileDevice::ReadOther);
}
