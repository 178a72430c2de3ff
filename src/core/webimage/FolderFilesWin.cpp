#include "FolderFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

std::vector<FolderFiles::Entry> FolderFiles::list(const QString &folder)
{
    // Windows keeps names in UTF-16: every name decodes, and its UTF-8
    // bytes give the order the other platforms sort by.
    std::vector<Entry> entries;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &name : names) {
        Entry e;
        e.rawName = name.toUtf8();
        e.name = name;
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.rawName < b.rawName; });
    return entries;
}

bool FolderFiles::appendData(const QString &path, qint64 limit, QByteArray &dest)
{
    // Pipes and devices have no names in a folder here; a regular file is
    // what a folder holds besides folders.
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qsizetype start = dest.size();
    dest.resize(start + limit);
    qint64 got = 0;
    while (got < limit) {
        const qint64 n = file.read(dest.data() + start + got, limit - got);
        if (n < 0) {
            dest.resize(start);
            return false;
        }
        if (n == 0)
            break;
        got += n;
    }
    dest.resize(start + got);
    return true;
}
