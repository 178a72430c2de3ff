/*
 * Goes straight to the POSIX calls, keeping names as raw bytes next to their decoded form and
 * retrying opens and reads that a signal interrupts.
 */
#include "FolderFiles.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::vector<FolderFiles::Entry> FolderFiles::list(const QString &folder)
{
    std::vector<Entry> entries;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return entries;
    while (const dirent *d = ::readdir(dir)) {
        const QByteArray raw(d->d_name);
        if (raw == "." || raw == "..")
            continue;
        Entry e;
        e.rawName = raw;
        e.name = QFile::decodeName(raw);
        // Decoding can replace bytes it cannot represent, so only a name that encodes back to the
        // same bytes can be opened later.
        e.decodable = QFile::encodeName(e.name) == raw;
        entries.push_back(std::move(e));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.rawName < b.rawName; });
    return entries;
}

bool FolderFiles::appendData(const QString &path, qint64 limit, QByteArray &dest)
{
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;

    // Checked on the open descriptor, not the path, so the file tested is the file read.
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const qsizetype start = dest.size();
    qint64 got = 0;
    if (ok) {
        dest.resize(start + limit);
        while (got < limit) {
            const ssize_t n = ::read(fd, dest.data() + start + got, size_t(limit - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ok = false;
                break;
            }
            // End of file before limit is a success with fewer bytes.
            if (n == 0)
                break;
            got += n;
        }
    }
    ::close(fd);
    // With 10 bytes in dest, limit 100 and a 30-byte file, the buffer grows to 110 and is cut to
    // 40; a failure cuts it back to 10.
    dest.resize(ok ? start + got : start);
    return ok;
}
