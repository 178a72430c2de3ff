#include "untMakeFileList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString KeyCanUpgrade = QStringLiteral("lang_Hint_CanUpgrade");
const QString KeyOverSize = QStringLiteral("lang_Hint_OverSize");
const QString KeySearchingFile = QStringLiteral("lang_Hint_SearchingFile");
const QString KeyInitializing = QStringLiteral("lang_Hint_Initializing");

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= ' ';
}

// Trimmed path ending in "/"; empty when nothing is left, so an empty path
// never turns into the file-system root.
QString NormalisedFolder(const QString &Path)
{
    qsizetype b = 0;
    qsizetype e = Path.size();
    while (b < e && isBlankOrControl(Path.at(b)))
        ++b;
    while (e > b && isBlankOrControl(Path.at(e - 1)))
        --e;
    QString folder = Path.mid(b, e - b);
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The folder as reported in messages: without the "/" that was appended.
QString FolderName(const QString &folder)
{
    return folder.size() > 1 ? folder.chopped(1) : folder;
}

bool FolderExists(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

// Text from the last dot on; empty when the name has no dot.
QString FileExt(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

using TOnFile = std::function<bool(const QString &path, const QFileInfo &info)>;
// An entry whose name is not valid in the file-name encoding: the program
// cannot name it to open it. Gets the path as far as it can be shown.
using TOnBadName = std::function<bool(const QString &shownPath)>;

struct TFolderEntry
{
    QByteArray rawName;
    QString name;
    bool decodable = true;
};

// The folder's entries in byte order of their names, those that cannot be
// decoded included (a listing through QDir drops them without a word).
std::vector<TFolderEntry> ListFolder(const QString &folder)
{
    std::vector<TFolderEntry> entries;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return entries;
    while (const dirent *d = ::readdir(dir)) {
        const QByteArray raw(d->d_name);
        if (raw == "." || raw == "..")
            continue;
        TFolderEntry e;
        e.rawName = raw;
        e.name = QFile::decodeName(raw);
        e.decodable = QFile::encodeName(e.name) == raw;
        entries.push_back(std::move(e));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const TFolderEntry &a, const TFolderEntry &b) { return a.rawName < b.rawName; });
    return entries;
}

// Hands every entry that is not a folder to OnFile, in byte order of the
// names, a subfolder's entries taking its place. A link to a folder is left
// out: following it could loop forever. An entry whose name cannot be
// decoded goes to OnBadName (or is passed over without one). Returns false
// when a callback stopped it.
bool WalkFolder(const QString &folder, const TOnFile &OnFile, const TWalkProgress &Progress,
                const TOnBadName &OnBadName = {})
{
    for (const TFolderEntry &entry : ListFolder(folder)) {
        const QString path = folder + entry.name;
        if (!entry.decodable) {
            if (OnBadName && !OnBadName(path))
                return false;
        } else if (const QFileInfo info(path); info.isDir()) {
            if (!info.isSymLink() && !WalkFolder(path + QLatin1Char('/'), OnFile, Progress, OnBadName))
                return false;
        } else if (!OnFile(path, info)) {
            return false;
        }
        if (Progress)
            Progress();
    }
    return true;
}

// Appends at most Limit bytes of the file to Dest. Only a regular file is
// read; it is opened without blocking so a FIFO or device in the folder
// cannot hang the window. False (Dest unchanged) when it cannot be read.
bool AppendFileData(const QString &path, qint64 Limit, QByteArray &Dest)
{
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;

    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const qsizetype start = Dest.size();
    qint64 got = 0;
    if (ok) {
        Dest.resize(start + Limit);
        while (got < Limit) {
            const ssize_t n = ::read(fd, Dest.data() + start + got, size_t(Limit - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
    }
    ::close(fd);
    Dest.resize(ok ? start + got : start);
    return ok;
}

void PutUInt32LE(char *p, quint32 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
    p[2] = char((v >> 16) & 0xFF);
    p[3] = char((v >> 24) & 0xFF);
}

quint32 GetUInt32LE(const char *p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16
         | quint32(quint8(p[3])) << 24;
}

bool IsLatin1(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

TWebImageResult Failure(TWebImageStatus status, const QString &fileName)
{
    TWebImageResult r;
    r.Status = status;
    r.FileName = fileName;
    return r;
}

TWebImageResult OverSize(quint64 size)
{
    TWebImageResult r;
    r.Status = TWebImageStatus::OverSize;
    r.StatusKey = KeyOverSize;
    r.WebImageSize = qint64(size);
    return r;
}

} // namespace

QStringList MakeFileList(const QString &Path, const QString &Ext, const TWalkProgress &Progress)
{
    QStringList files;
    const QString folder = NormalisedFolder(Path);
    if (!FolderExists(folder))
        return files;
    const bool all = Ext == QLatin1String(".*");
    WalkFolder(
        folder,
        [&](const QString &path, const QFileInfo &info) {
            if (all || FileExt(info.fileName()).compare(Ext, Qt::CaseInsensitive) == 0)
                files << path;
            return true;
        },
        Progress);
    return files;
}

quint64 FolderSize(const QString &Path)
{
    quint64 total = 0;
    const QString folder = NormalisedFolder(Path);
    if (!FolderExists(folder))
        return 0;
    // Folders report a size of their own here; only file contents count.
    WalkFolder(
        folder,
        [&](const QString &, const QFileInfo &info) {
            if (info.isFile())
                total += quint64(info.size());
            return true;
        },
        {});
    return total;
}

bool WriteStruct(QByteArray &Image, qsizetype Offset, const TStruct &Entry)
{
    if (Offset < 0 || Offset > Image.size() - TStruct::Size)
        return false;
    char *p = Image.data() + Offset;
    PutUInt32LE(p, Entry.LastAddr);
    PutUInt32LE(p + 4, Entry.FileAddr);
    PutUInt32LE(p + 8, Entry.DataAddr);
    PutUInt32LE(p + 12, Entry.DataSize);
    return true;
}

std::optional<TStruct> ReadStruct(QByteArrayView Image, qsizetype Offset)
{
    if (Offset < 0 || Offset > Image.size() - TStruct::Size)
        return std::nullopt;
    const char *p = Image.data() + Offset;
    return TStruct{GetUInt32LE(p), GetUInt32LE(p + 4), GetUInt32LE(p + 8), GetUInt32LE(p + 12)};
}

QString WriteFileNameOf(const QString &RealFileName, const QString &Folder)
{
    const QString folder = NormalisedFolder(Folder);
    if (folder.isEmpty() || !RealFileName.startsWith(folder))
        return RealFileName;
    return QLatin1Char('/') + RealFileName.mid(folder.size());
}

quint64 WebImageSizeOf(quint64 S, quint64 T, quint64 N)
{
    const quint64 E = 4 + S + T;
    const quint64 D = E + 4 - E % 4; // 1 to 4 zero bytes, never none
    return D + 16 * N;
}

TWebImageResult MakeWebImage(const QString &Path, const TWebImageProgress &Progress)
{
    const QString folder = NormalisedFolder(Path);
    if (!FolderExists(folder))
        return Failure(TWebImageStatus::NoFolder, folder.isEmpty() ? Path : FolderName(folder));

    // Walk, stopping as soon as what was found no longer fits, so picking
    // a large tree by mistake is refused without walking all of it.
    QList<TFileStruct> files;
    quint64 S = 0;
    quint64 listedT = 0;
    bool tooLarge = false;
    QString badName;
    const TWalkProgress walkProgress =
        Progress ? TWalkProgress([&] { Progress(KeySearchingFile); }) : TWalkProgress();
    WalkFolder(
        folder,
        [&](const QString &path, const QFileInfo &info) {
            TFileStruct f;
            f.RealFileName = path;
            f.WriteFileName = WriteFileNameOf(path, folder);
            files << f;
            S += quint64(f.WriteFileName.size()) + 1;
            if (info.isFile())
                listedT += quint64(info.size());
            tooLarge = WebImageSizeOf(S, listedT, quint64(files.size())) > quint64(WebImageMaxSize);
            return !tooLarge;
        },
        walkProgress,
        // Leaving the file out would send the device a site with a page missing.
        [&](const QString &shownPath) {
            badName = shownPath;
            return false;
        });
    if (!badName.isEmpty())
        return Failure(TWebImageStatus::BadName, badName);
    if (tooLarge)
        return OverSize(WebImageSizeOf(S, listedT, quint64(files.size())));
    if (files.isEmpty())
        return Failure(TWebImageStatus::EmptyFolder, FolderName(folder));
    if (Progress)
        Progress(KeyInitializing);

    // One byte per character: a name outside Latin-1 cannot be stored as it is.
    for (const TFileStruct &f : std::as_const(files)) {
        if (!IsLatin1(f.WriteFileName))
            return Failure(TWebImageStatus::BadName, f.RealFileName);
    }

    // Names and data follow the 4-byte header without gaps; each file is read
    // once, straight into place, and the layout follows what was read, so a
    // file that changed since the walk cannot break it. The data may not grow
    // past what the limit leaves: image <= max  <=>  E <= max - 16N - 1.
    const qint64 N = files.size();
    const qint64 maxT = WebImageMaxSize - 16 * N - 5 - qint64(S);
    QByteArray image;
    image.reserve(WebImageMaxSize + 1);
    image.resize(4);
    qint64 T = 0;
    for (TFileStruct &f : files) {
        const QByteArray name = f.WriteFileName.toLatin1();
        f.Struct.FileAddr = WebImageBase + quint32(image.size());
        image.append(name);
        image.append('\0');
        f.Struct.DataAddr = WebImageBase + quint32(image.size());
        const qsizetype before = image.size();
        if (!AppendFileData(f.RealFileName, maxT - T + 1, image))
            return Failure(TWebImageStatus::Unreadable, f.RealFileName);
        const qint64 n = image.size() - before;
        T += n;
        if (T > maxT)
            return OverSize(WebImageSizeOf(S, quint64(T), quint64(N)));
        f.Struct.DataSize = quint32(n);
    }

    const quint64 size = WebImageSizeOf(S, quint64(T), quint64(N));
    Q_ASSERT(image.size() == qsizetype(4 + S + quint64(T)) && size <= quint64(WebImageMaxSize));
    image.append(QByteArray(qsizetype(size) - image.size(), '\0'));

    PutUInt32LE(image.data(), WebImageBase + quint32(size) - 16);
    for (qint64 i = 0; i < N; ++i) {
        TStruct &s = files[i].Struct;
        s.LastAddr = i < N - 1 ? WebImageBase + quint32(size - 16 * quint64(i + 2)) : 0;
        const bool written = WriteStruct(image, qsizetype(size - 16 * quint64(i + 1)), s);
        Q_ASSERT(written);
        Q_UNUSED(written);
    }

    TWebImageResult r;
    r.Status = TWebImageStatus::Ready;
    r.StatusKey = KeyCanUpgrade;
    r.WebImage = image;
    r.WebImageSize = image.size();
    r.Files = files;
    return r;
}

QString WebImageFailureText(const TWebImageResult &Result, bool Chinese)
{
    const QString &name = Result.FileName;
    switch (Result.Status) {
    case TWebImageStatus::NoFolder:
        return Chinese ? QStringLiteral("文件夹“%1”不存在！").arg(name)
                       : QStringLiteral("The folder \"%1\" does not exist.").arg(name);
    case TWebImageStatus::EmptyFolder:
        return Chinese ? QStringLiteral("文件夹“%1”中没有文件！").arg(name)
                       : QStringLiteral("The folder \"%1\" holds no file.").arg(name);
    case TWebImageStatus::BadName:
        return Chinese ? QStringLiteral("文件名“%1”含有无法保存的字符，请重命名该文件！").arg(name)
                       : QStringLiteral("The name of \"%1\" has characters that cannot be stored; "
                                        "please rename the file.").arg(name);
    case TWebImageStatus::Unreadable:
        return Chinese ? QStringLiteral("无法读取文件“%1”！").arg(name)
                       : QStringLiteral("The file \"%1\" cannot be read.").arg(name);
    case TWebImageStatus::Ready:
    case TWebImageStatus::OverSize:
        break;
    }
    return QString();
}

TWebImageCheck CheckWebImage(QByteArrayView Image)
{
    TWebImageCheck check;
    const auto fail = [&check](const QString &error) {
        check.Error = error;
        check.Entries.clear();
        return check;
    };
    const qsizetype size = Image.size();
    if (size > WebImageMaxSize)
        return fail(QStringLiteral("%1 bytes, more than the device's %2").arg(size).arg(WebImageMaxSize));
    if (size < 4 + TStruct::Size)
        return fail(QStringLiteral("only %1 bytes").arg(size));
    const quint64 end = quint64(WebImageBase) + quint64(size);
    const auto inside = [&](quint64 addr, quint64 length) { return addr >= WebImageBase && addr + length <= end; };
    quint32 addr = GetUInt32LE(Image.data());
    // Each entry takes 16 bytes: a chain longer than that has a loop.
    const qsizetype maxEntries = size / TStruct::Size;
    while (addr != 0) {
        if (check.Entries.size() >= maxEntries)
            return fail(QStringLiteral("the directory chain loops"));
        if (!inside(addr, TStruct::Size))
            return fail(QStringLiteral("a directory entry lies outside the image (address %1)").arg(addr));
        const TStruct s = *ReadStruct(Image, qsizetype(addr - WebImageBase));
        if (!inside(s.FileAddr, 1) || !inside(s.DataAddr, 0) || !inside(s.DataAddr, s.DataSize))
            return fail(QStringLiteral("the entry at address %1 points outside the image").arg(addr));
        const QByteArrayView rest = Image.sliced(qsizetype(s.FileAddr - WebImageBase));
        const qsizetype zero = rest.indexOf('\0');
        if (zero <= 0)
            return fail(QStringLiteral("the entry at address %1 has no name").arg(addr));
        TWebImageEntry e;
        e.Name = QString::fromLatin1(rest.first(zero));
        e.DataAddr = s.DataAddr;
        e.DataSize = s.DataSize;
        check.Entries << e;
        addr = s.LastAddr;
    }
    if (check.Entries.isEmpty())
        return fail(QStringLiteral("it lists no file"));
    check.Ok = true;
    return check;
}
