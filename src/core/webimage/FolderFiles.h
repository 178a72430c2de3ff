#pragma once
// What the web image reads from the file system: a folder's entries in byte
// order of their names, and a regular file's first bytes. One
// implementation per platform.

#include <QByteArray>
#include <QString>

#include <vector>

class FolderFiles
{
public:
    struct Entry
    {
        QByteArray rawName;
        QString name;
        // False for a name not valid in the file-name encoding: the program
        // cannot name it to open it.
        bool decodable = true;
    };

    // The folder's entries ("." and ".." left out) sorted by rawName; those
    // that cannot be decoded included (a listing through QDir drops them
    // without a word).
    static std::vector<Entry> list(const QString &folder);
    // Appends at most limit bytes of the file to dest. Only a regular file
    // is read, and without blocking, so a FIFO or device in the folder
    // cannot hang the window. False (dest unchanged) when it cannot be read.
    static bool appendData(const QString &path, qint64 limit, QByteArray &dest);
};
