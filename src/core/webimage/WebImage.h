#pragma once
// Folder walk and the web image: the device serves its pages from one block
// of its own memory, so the chosen folder is packed into a single image with
// a chained directory of fixed 16-byte entries at its end.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

// Called after each directory entry so the window can keep painting.
using WalkProgress = std::function<void()>;

// Full paths of all files below Path whose extension (from the last dot on)
// equals Ext ignoring case, or of all files when Ext is ".*". Hidden entries
// are included; entries are taken in byte order of their names so the same
// folder always gives the same list. Links to folders are not followed.
QStringList makeFileList(const QString &path, const QString &ext, const WalkProgress &progress = {});

// Total size of the regular files below Path (0 for a missing folder).
quint64 folderSize(const QString &path);

// Device address at which the image lies.
constexpr quint32 WebImageBase = 86016;
// Largest image the device's file area takes: 260 blocks of 512 bytes.
constexpr qint64 WebImageMaxSize = 133120;

// Directory entry as stored in the image, each field 32-bit little-endian.
struct ImageDirEntry
{
    quint32 lastAddr = 0; // next entry in the chain, 0 in the last one
    quint32 fileAddr = 0; // the file's name
    quint32 dataAddr = 0; // the file's first data byte
    quint32 dataSize = 0;

    static constexpr int Size = 16;
    friend bool operator==(const ImageDirEntry &, const ImageDirEntry &) = default;
};

// Writes the 16 bytes of an entry at Offset; false (nothing written) when
// they would not lie inside Image.
bool writeStruct(QByteArray &image, qsizetype offset, const ImageDirEntry &entry);
// Reads an entry; nothing when fewer than 16 bytes lie at Offset.
std::optional<ImageDirEntry> readStruct(QByteArrayView image, qsizetype offset);

struct ImageFile
{
    QString realFileName;  // full local path
    QString writeFileName; // name as stored in the image, without its zero byte
    ImageDirEntry entry;
};

// Name stored for realFileName when Folder was chosen: the path below the
// folder with a leading "/".
QString writeFileNameOf(const QString &realFileName, const QString &chosenFolder);

// Image size for stored-name bytes S (zeros included), data bytes T and N files.
quint64 webImageSizeOf(quint64 s, quint64 t, quint64 n);

enum class WebImageStatus {
    Ready,       // image built
    OverSize,    // image would be larger than WebImageMaxSize
    NoFolder,    // folder missing (or no path)
    EmptyFolder, // no file below the folder
    BadName,     // a name has a character outside Latin-1
    Unreadable,  // a file could not be opened or read as a regular file
};

struct WebImageResult
{
    WebImageStatus status = WebImageStatus::NoFolder;
    QString fileName;    // file a failure concerns, if any
    QByteArray webImage; // the ready image; empty unless Ready
    // Ready: length of the image. OverSize: the size the image would have had
    // (at least). Otherwise 0.
    qint64 webImageSize = 0;
    QList<ImageFile> files; // directory of the ready image, in order

    bool ok() const { return status == WebImageStatus::Ready; }
};

// Where a build is when it reports progress.
enum class WebImagePhase {
    Walking,  // after each directory entry of the walk
    Building, // once, when the walk is done
};
// The window shows the phase's text and lets pending events run.
using WebImageProgress = std::function<void(WebImagePhase phase)>;

// Collects the folder and builds its image. Each file is read once and the
// layout follows the bytes actually read. On any failure no image is returned,
// so the caller keeps the one it had.
WebImageResult makeWebImage(const QString &path, const WebImageProgress &progress = {});

// A file as an image lists it.
struct WebImageEntry
{
    QString name;       // as stored, Latin-1, with its leading "/"
    quint32 dataAddr = 0;
    quint32 dataSize = 0;
};

struct WebImageCheck
{
    bool ok = false;
    QString error; // what is wrong, in English, when not Ok
    QList<WebImageEntry> entries; // in chain order
};

// Reads an image back: the header's chain of entries, each name and data
// block inside the image, no entry twice, size within the device's limit.
// An image file given to an upload is checked with it before any byte goes out.
WebImageCheck checkWebImage(QByteArrayView image);

// Error report for a failure that has no status text (English or Chinese).
QString webImageFailureText(const WebImageResult &result, bool chinese);
