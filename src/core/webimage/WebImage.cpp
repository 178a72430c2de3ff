#include "WebImage.h"

#include "FolderFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>


namespace {

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= ' ';
}

// Trimmed path ending in "/"; empty when nothing is left, so an empty path
// never turns into the file-system root.
QString normalisedFolder(const QString &path)
{
    qsizetype b = 0;
    qsizetype e = path.size();
    while (b < e && isBlankOrControl(path.at(b)))
        ++b;
    while (e > b && isBlankOrControl(path.at(e - 1)))
        --e;
    QString folder = path.mid(b, e - b);
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The folder as reported in messages: without the "/" that was appended.
QString folderName(const QString &folder)
{
    return folder.size() > 1 ? folder.chopped(1) : folder;
}

bool folderExists(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

// Text from the last dot on; empty when the name has no dot.
QString fileExt(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

using FileHandler = std::function<bool(const QString &path, const QFileInfo &info)>;
// An entry whose name is not valid in the file-name encoding: the program
// cannot name it to open it. Gets the path as far as it can be shown.
using BadNameHandler = std::function<bool(const QString &shownPath)>;

// Hands every entry that is not a folder to onFile, in byte order of the
// names, a subfolder's entries taking its place. A link to a folder is left
// out: following it could loop forever. An entry whose name cannot be
// decoded goes to onBadName (or is passed over without one). Returns false
// when a callback stopped it.
bool walkFolder(const QString &folder, const FileHandler &onFile, const WalkProgress &progress,
                const BadNameHandler &onBadName = {})
{
    for (const FolderFiles::Entry &entry : FolderFiles::list(folder)) {
        const QString path = folder + entry.name;
        if (!entry.decodable) {
            if (onBadName && !onBadName(path))
                return false;
        } else if (const QFileInfo info(path); info.isDir()) {
            if (!info.isSymLink() && !walkFolder(path + QLatin1Char('/'), onFile, progress, onBadName))
                return false;
        } else if (!onFile(path, info)) {
            return false;
        }
        if (progress)
            progress();
    }
    return true;
}

void putUInt32Le(char *p, quint32 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
    p[2] = char((v >> 16) & 0xFF);
    p[3] = char((v >> 24) & 0xFF);
}

quint32 getUInt32Le(const char *p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16
         | quint32(quint8(p[3])) << 24;
}

bool isLatin1(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

WebImageResult failure(WebImageStatus status, const QString &fileName)
{
    WebImageResult r;
    r.status = status;
    r.fileName = fileName;
    return r;
}

WebImageResult overSize(quint64 size)
{
    WebImageResult r;
    r.status = WebImageStatus::OverSize;
    r.webImageSize = qint64(size);
    return r;
}

} // namespace

QStringList makeFileList(const QString &path, const QString &ext, const WalkProgress &progress)
{
    QStringList files;
    const QString folder = normalisedFolder(path);
    if (!folderExists(folder))
        return files;
    const bool all = ext == QLatin1String(".*");
    walkFolder(
        folder,
        [&](const QString &path, const QFileInfo &info) {
            if (all || fileExt(info.fileName()).compare(ext, Qt::CaseInsensitive) == 0)
                files << path;
            return true;
        },
        progress);
    return files;
}

quint64 folderSize(const QString &path)
{
    quint64 total = 0;
    const QString folder = normalisedFolder(path);
    if (!folderExists(folder))
        return 0;
    // Folders report a size of their own here; only file contents count.
    walkFolder(
        folder,
        [&](const QString &, const QFileInfo &info) {
            if (info.isFile())
                total += quint64(info.size());
            return true;
        },
        {});
    return total;
}

bool writeStruct(QByteArray &image, qsizetype offset, const ImageDirEntry &entry)
{
    if (offset < 0 || offset > image.size() - ImageDirEntry::Size)
        return false;
    char *p = image.data() + offset;
    putUInt32Le(p, entry.lastAddr);
    putUInt32Le(p + 4, entry.fileAddr);
    putUInt32Le(p + 8, entry.dataAddr);
    putUInt32Le(p + 12, entry.dataSize);
    return true;
}

std::optional<ImageDirEntry> readStruct(QByteArrayView image, qsizetype offset)
{
    if (offset < 0 || offset > image.size() - ImageDirEntry::Size)
        return std::nullopt;
    const char *p = image.data() + offset;
    return ImageDirEntry{getUInt32Le(p), getUInt32Le(p + 4), getUInt32Le(p + 8), getUInt32Le(p + 12)};
}

QString writeFileNameOf(const QString &realFileName, const QString &chosenFolder)
{
    const QString folder = normalisedFolder(chosenFolder);
    if (folder.isEmpty() || !realFileName.startsWith(folder))
        return realFileName;
    return QLatin1Char('/') + realFileName.mid(folder.size());
}

quint64 webImageSizeOf(quint64 s, quint64 t, quint64 n)
{
    const quint64 E = 4 + s + t;
    const quint64 D = E + 4 - E % 4; // 1 to 4 zero bytes, never none
    return D + 16 * n;
}

WebImageResult makeWebImage(const QString &path, const WebImageProgress &progress)
{
    const QString folder = normalisedFolder(path);
    if (!folderExists(folder))
        return failure(WebImageStatus::NoFolder, folder.isEmpty() ? path : folderName(folder));

    // Walk, stopping as soon as what was found no longer fits, so picking
    // a large tree by mistake is refused without walking all of it.
    QList<ImageFile> files;
    quint64 s = 0;
    quint64 listedT = 0;
    bool tooLarge = false;
    QString badName;
    const WalkProgress walkProgress =
        progress ? WalkProgress([&] { progress(WebImagePhase::Walking); }) : WalkProgress();
    walkFolder(
        folder,
        [&](const QString &path, const QFileInfo &info) {
            ImageFile f;
            f.realFileName = path;
            f.writeFileName = writeFileNameOf(path, folder);
            files << f;
            s += quint64(f.writeFileName.size()) + 1;
            if (info.isFile())
                listedT += quint64(info.size());
            tooLarge = webImageSizeOf(s, listedT, quint64(files.size())) > quint64(WebImageMaxSize);
            return !tooLarge;
        },
        walkProgress,
        // Leaving the file out would send the device a site with a page missing.
        [&](const QString &shownPath) {
            badName = shownPath;
            return false;
        });
    if (!badName.isEmpty())
        return failure(WebImageStatus::BadName, badName);
    if (tooLarge)
        return overSize(webImageSizeOf(s, listedT, quint64(files.size())));
    if (files.isEmpty())
        return failure(WebImageStatus::EmptyFolder, folderName(folder));
    if (progress)
        progress(WebImagePhase::Building);

    // One byte per character: a name outside Latin-1 cannot be stored as it is.
    for (const ImageFile &f : std::as_const(files)) {
        if (!isLatin1(f.writeFileName))
            return failure(WebImageStatus::BadName, f.realFileName);
    }

    // Names and data follow the 4-byte header without gaps; each file is read
    // once, straight into place, and the layout follows what was read, so a
    // file that changed since the walk cannot break it. The data may not grow
    // past what the limit leaves: image <= max  <=>  E <= max - 16N - 1.
    const qint64 N = files.size();
    const qint64 maxT = WebImageMaxSize - 16 * N - 5 - qint64(s);
    QByteArray image;
    image.reserve(WebImageMaxSize + 1);
    image.resize(4);
    qint64 t = 0;
    for (ImageFile &f : files) {
        const QByteArray name = f.writeFileName.toLatin1();
        f.entry.fileAddr = WebImageBase + quint32(image.size());
        image.append(name);
        image.append('\0');
        f.entry.dataAddr = WebImageBase + quint32(image.size());
        const qsizetype before = image.size();
        if (!FolderFiles::appendData(f.realFileName, maxT - t + 1, image))
            return failure(WebImageStatus::Unreadable, f.realFileName);
        const qint64 n = image.size() - before;
        t += n;
        if (t > maxT)
            return overSize(webImageSizeOf(s, quint64(t), quint64(N)));
        f.entry.dataSize = quint32(n);
    }

    const quint64 size = webImageSizeOf(s, quint64(t), quint64(N));
    Q_ASSERT(image.size() == qsizetype(4 + s + quint64(t)) && size <= quint64(WebImageMaxSize));
    image.append(QByteArray(qsizetype(size) - image.size(), '\0'));

    putUInt32Le(image.data(), WebImageBase + quint32(size) - 16);
    for (qint64 i = 0; i < N; ++i) {
        ImageDirEntry &s = files[i].entry;
        s.lastAddr = i < N - 1 ? WebImageBase + quint32(size - 16 * quint64(i + 2)) : 0;
        const bool written = writeStruct(image, qsizetype(size - 16 * quint64(i + 1)), s);
        Q_ASSERT(written);
        Q_UNUSED(written);
    }

    WebImageResult r;
    r.status = WebImageStatus::Ready;
    r.webImage = image;
    r.webImageSize = image.size();
    r.files = files;
    return r;
}

QString webImageFailureText(const WebImageResult &result, bool chinese)
{
    const QString &name = result.fileName;
    switch (result.status) {
    case WebImageStatus::NoFolder:
        return chinese ? QStringLiteral("文件夹“%1”不存在！").arg(name)
                       : QStringLiteral("The folder \"%1\" does not exist.").arg(name);
    case WebImageStatus::EmptyFolder:
        return chinese ? QStringLiteral("文件夹“%1”中没有文件！").arg(name)
                       : QStringLiteral("The folder \"%1\" holds no file.").arg(name);
    case WebImageStatus::BadName:
        return chinese ? QStringLiteral("文件名“%1”含有无法保存的字符，请重命名该文件！").arg(name)
                       : QStringLiteral("The name of \"%1\" has characters that cannot be stored; "
                                        "please rename the file.").arg(name);
    case WebImageStatus::Unreadable:
        return chinese ? QStringLiteral("无法读取文件“%1”！").arg(name)
                       : QStringLiteral("The file \"%1\" cannot be read.").arg(name);
    case WebImageStatus::Ready:
    case WebImageStatus::OverSize:
        break;
    }
    return QString();
}

WebImageCheck checkWebImage(QByteArrayView image)
{
    WebImageCheck check;
    const auto fail = [&check](const QString &error) {
        check.error = error;
        check.entries.clear();
        return check;
    };
    const qsizetype size = image.size();
    if (size > WebImageMaxSize)
        return fail(QStringLiteral("%1 bytes, more than the device's %2").arg(size).arg(WebImageMaxSize));
    if (size < 4 + ImageDirEntry::Size)
        return fail(QStringLiteral("only %1 bytes").arg(size));
    const quint64 end = quint64(WebImageBase) + quint64(size);
    const auto inside = [&](quint64 addr, quint64 length) { return addr >= WebImageBase && addr + length <= end; };
    quint32 addr = getUInt32Le(image.data());
    // Each entry takes 16 bytes: a chain longer than that has a loop.
    const qsizetype maxEntries = size / ImageDirEntry::Size;
    while (addr != 0) {
        if (check.entries.size() >= maxEntries)
            return fail(QStringLiteral("the directory chain loops"));
        if (!inside(addr, ImageDirEntry::Size))
            return fail(QStringLiteral("a directory entry lies outside the image (address %1)").arg(addr));
        const ImageDirEntry s = *readStruct(image, qsizetype(addr - WebImageBase));
        if (!inside(s.fileAddr, 1) || !inside(s.dataAddr, 0) || !inside(s.dataAddr, s.dataSize))
            return fail(QStringLiteral("the entry at address %1 points outside the image").arg(addr));
        const QByteArrayView rest = image.sliced(qsizetype(s.fileAddr - WebImageBase));
        const qsizetype zero = rest.indexOf('\0');
        if (zero <= 0)
            return fail(QStringLiteral("the entry at address %1 has no name").arg(addr));
        WebImageEntry e;
        e.name = QString::fromLatin1(rest.first(zero));
        e.dataAddr = s.dataAddr;
        e.dataSize = s.dataSize;
        check.entries << e;
        addr = s.lastAddr;
    }
    if (check.entries.isEmpty())
        return fail(QStringLiteral("it lists no file"));
    check.ok = true;
    return check;
}
