// A web folder as the user picks it: names are raw bytes, so they need not
// be UTF-8 nor Latin-1. The tree is made for real on tmpfs, packed into the
// web image, and the image is read back through its own directory.
//
// Input: entries, each
//   op    bits 0-1: 0 file, 1 folder (the next entries go into it),
//         2 back to the parent folder, 3 large file
//   len   name length - 1 (0-15), then the name bytes ('/' and zero become '_')
//   size  file: one byte, then that many content bytes;
//         large file: two bytes, the content a pattern of that size
// At most 24 entries, 3 folder levels.
// Properties: no crash, leak or undefined behaviour; a Ready image holds
// every file once, in walk order, with its name (Latin-1, "/" + path below
// the folder) and its bytes, the chain of entries reachable from the header;
// a failure fits the tree: OverSize only when it does not fit, BadName only
// for a name that cannot be stored and naming it, EmptyFolder only without
// files; a name that is not UTF-8 or not Latin-1 never gives an image.

#include "FuzzSupport.h"

#include "webimage/WebImage.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int MaxEntries = 24;
constexpr int MaxDepth = 3;

struct Entry
{
    QByteArray path;      // below the root, "/"-separated raw bytes
    bool folder = false;
    QByteArray content;
};

// The stored name of a path below the folder: its Latin-1 bytes after a
// "/", or nothing when it is not UTF-8 or has a character beyond Latin-1.
std::optional<QByteArray> StoredName(const QByteArray &path)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(path);
    if (utf8.hasError())
        return std::nullopt;
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return std::nullopt;
    }
    return QByteArray("/") + text.toLatin1();
}

// (i * 131 + seed) mod 256 repeats every 256 bytes: one period is made and
// copied, as a byte loop over 64 kB took most of the target's time.
QByteArray Pattern(int size, quint8 seed)
{
    QByteArray period(256, Qt::Uninitialized);
    char *p = period.data();
    for (int i = 0; i < 256; ++i)
        p[i] = char((i * 131 + seed) & 0xFF);
    QByteArray bytes = period.repeated((size + 255) / 256);
    bytes.truncate(size);
    return bytes;
}

bool WriteRaw(const QByteArray &path, const QByteArray &content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    return ok;
}

// Walk order: the entries of a folder in byte order of their names, a
// folder's files taking its place.
bool WalkLess(const Entry &a, const Entry &b)
{
    const QList<QByteArray> pa = a.path.split('/');
    const QList<QByteArray> pb = b.path.split('/');
    for (qsizetype i = 0; i < pa.size() && i < pb.size(); ++i) {
        if (pa.at(i) != pb.at(i))
            return pa.at(i) < pb.at(i);
    }
    return pa.size() < pb.size();
}

quint32 Le32(const QByteArray &image, qsizetype at)
{
    const auto s = readStruct(image, at);
    return s ? s->lastAddr : 0;
}

void CheckReady(const WebImageResult &r, const std::vector<Entry> &files)
{
    const QByteArray &image = r.webImage;
    Require(image.size() == r.webImageSize && image.size() <= WebImageMaxSize, "the image size is stated and fits");
    Require(r.files.size() == qsizetype(files.size()), "the image holds every file",
            QStringLiteral("%1 of %2").arg(r.files.size()).arg(files.size()));
    quint64 S = 0, T = 0;
    for (const Entry &f : files) {
        S += quint64(StoredName(f.path)->size()) + 1;
        T += quint64(f.content.size());
    }
    Require(quint64(image.size()) == webImageSizeOf(S, T, files.size()), "the image has the size of its parts");
    Require(image.size() >= 4, "the image has its header");

    // From the header through the chain of entries.
    quint32 addr = Le32(image, 0);
    size_t n = 0;
    qsizetype expectAt = 4;
    while (addr != 0) {
        Require(n < files.size(), "the chain ends after the last file");
        Require(addr >= WebImageBase, "an entry lies in the image", QString::number(addr));
        const auto s = readStruct(image, qsizetype(addr - WebImageBase));
        Require(s.has_value(), "an entry lies in the image", QString::number(addr));
        Require(*s == r.files.at(qsizetype(n)).entry, "the chain holds the directory's entries");
        const Entry &f = files.at(n);
        const QByteArray name = *StoredName(f.path);
        const qsizetype at = qsizetype(s->fileAddr) - qsizetype(WebImageBase);
        Require(at == expectAt, "names and data follow each other without gaps");
        Require(image.mid(at, name.size()) == name && image.size() > at + name.size() && image.at(at + name.size()) == 0,
                "a stored name is the file's name with its zero", QString::fromLatin1(name));
        Require(s->dataAddr == s->fileAddr + quint32(name.size()) + 1, "the data follows the name");
        Require(s->dataSize == quint32(f.content.size()), "the data size is the file's size", QString::fromLatin1(name));
        Require(image.mid(qsizetype(s->dataAddr - WebImageBase), f.content.size()) == f.content,
                "the stored data is the file's content", QString::fromLatin1(name));
        expectAt = qsizetype(s->dataAddr - WebImageBase) + f.content.size();
        addr = s->lastAddr;
        ++n;
    }
    Require(n == files.size(), "the chain reaches every file", QStringLiteral("%1 of %2").arg(n).arg(files.size()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    ScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const QByteArray root = QFile::encodeName(ScratchFolder()) + "/web";
    Require(::mkdir(root.constData(), 0755) == 0, "the web folder is made");

    std::vector<Entry> made;
    QList<QByteArray> folder; // current folder below the root
    for (int e = 0; e < MaxEntries && !in.atEnd(); ++e) {
        const quint8 op = in.byte() & 3;
        if (op == 2) {
            if (!folder.isEmpty())
                folder.removeLast();
            continue;
        }
        QByteArray name = in.take(1 + in.byte() % 16);
        name.replace('/', '_').replace('\0', '_');
        Entry entry;
        entry.folder = op == 1;
        if (op == 0)
            entry.content = in.take(in.byte());
        else if (op == 3)
            entry.content = Pattern(in.word(), quint8(e));
        if (name.isEmpty() || name == "." || name == "..")
            continue;
        if (entry.folder && folder.size() >= MaxDepth)
            continue;
        entry.path = (folder + QList<QByteArray>{name}).join('/');
        const QByteArray full = root + '/' + entry.path;
        const bool ok = entry.folder ? ::mkdir(full.constData(), 0755) == 0 : WriteRaw(full, entry.content);
        if (!ok)
            continue; // the name is taken already
        made.push_back(entry);
        if (entry.folder)
            folder << name;
    }

    std::vector<Entry> files;
    bool anyBad = false;        // a file whose name cannot be stored
    bool undecodable = false;   // a file or folder whose name is not UTF-8
    quint64 rawS = 0, T = 0;
    for (const Entry &m : made) {
        undecodable = undecodable || QString::fromUtf8(m.path).toUtf8() != m.path;
        if (m.folder)
            continue;
        files.push_back(m);
        anyBad = anyBad || !StoredName(m.path);
        rawS += quint64(m.path.size()) + 2;
        T += quint64(m.content.size());
    }
    std::stable_sort(files.begin(), files.end(), WalkLess);
    // Names take at most one character per byte, so this is the most the image can need.
    const quint64 mostSize = webImageSizeOf(rawS, T, files.size());

    const WebImageResult r = makeWebImage(QFile::decodeName(root));
    switch (r.status) {
    case WebImageStatus::Ready:
        Require(!files.empty(), "an image needs files");
        Require(!anyBad && !undecodable, "a name that cannot be stored gives no image");
        CheckReady(r, files);
        break;
    case WebImageStatus::OverSize:
        Require(r.webImage.isEmpty(), "a failure gives no image");
        Require(mostSize > quint64(WebImageMaxSize) && r.webImageSize > WebImageMaxSize,
                "OverSize only when the image would not fit",
                QStringLiteral("at most %1 bytes, said %2").arg(mostSize).arg(r.webImageSize));
        break;
    case WebImageStatus::BadName: {
        Require(r.webImage.isEmpty(), "a failure gives no image");
        Require(anyBad || undecodable, "BadName only when a name cannot be stored", r.fileName);
        // It names a file or folder whose name cannot be stored, as bytes or
        // as its text with the bytes that are not UTF-8 replaced.
        bool named = false;
        for (const Entry &m : made) {
            const QByteArray full = root + '/' + m.path;
            if (!StoredName(m.path) && (QFile::encodeName(r.fileName) == full || r.fileName == QString::fromUtf8(full)))
                named = true;
        }
        Require(named, "BadName names a file with a name that cannot be stored", r.fileName);
        break;
    }
    case WebImageStatus::EmptyFolder:
        Require(files.empty() && !undecodable, "EmptyFolder only without files",
                QStringLiteral("%1 files").arg(files.size()));
        break;
    case WebImageStatus::NoFolder:
        Require(false, "the folder exists", r.fileName);
        break;
    case WebImageStatus::Unreadable:
        Require(false, "every file is readable", r.fileName);
        break;
    }

    // Remove the tree, deepest first.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        const QByteArray full = root + '/' + it->path;
        if (it->folder)
            ::rmdir(full.constData());
        else
            ::unlink(full.constData());
    }
    Require(::rmdir(root.constData()) == 0, "the web folder is removed");
    return 0;
}
