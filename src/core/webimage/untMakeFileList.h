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
using TWalkProgress = std::function<void()>;

// Full paths of all files below Path whose extension (from the last dot on)
// equals Ext ignoring case, or of all files when Ext is ".*". Hidden entries
// are included; entries are taken in byte order of their names so the same
// folder always gives the same list. Links to folders are not followed.
QStringList MakeFileList(const QString &Path, const QString &Ext, const TWalkProgress &Progress = {});

// Total size of the regular files below Path (0 for a missing folder).
quint64 FolderSize(const QString &Path);

// Device address at which the image lies.
constexpr quint32 WebImageBase = 86016;
// Largest image the device's file area takes: 260 blocks of 512 bytes.
constexpr qint64 WebImageMaxSize = 133120;

// Directory entry as stored in the image, each field 32-bit little-endian.
struct TStruct
{
    quint32 LastAddr = 0; // next entry in the chain, 0 in the last one
    quint32 FileAddr = 0; // the file's name
    quint32 DataAddr = 0; // the file's first data byte
    quint32 DataSize = 0;

    static constexpr int Size = 16;
    friend bool operator==(const TStruct &, const TStruct &) = default;
};

// Writes the 16 bytes of an entry at Offset; false (nothing written) when
// they would not lie inside Image.
bool WriteStruct(QByteArray &Image, qsizetype Offset, const TStruct &Entry);
// Reads an entry; nothing when fewer than 16 bytes lie at Offset.
std::optional<TStruct> ReadStruct(QByteArrayView Image, qsizetype Offset);

struct TFileStruct
{
    QString RealFileName;  // full local path
    QString WriteFileName; // name as stored in the image, without its zero byte
    TStruct Struct;
};

// Name stored for RealFileName when Folder was chosen: the path below the
// folder with a leading "/".
QString WriteFileNameOf(const QString &RealFileName, const QString &Folder);

// Image size for stored-name bytes S (zeros included), data bytes T and N files.
quint64 WebImageSizeOf(quint64 S, quint64 T, quint64 N);

enum class TWebImageStatus {
    Ready,       // image built
    OverSize,    // image would be larger than WebImageMaxSize
    NoFolder,    // folder missing (or no path)
    EmptyFolder, // no file below the folder
    BadName,     // a name has a character outside Latin-1
    Unreadable,  // a file could not be opened or read as a regular file
};

struct TWebImageResult
{
    TWebImageStatus Status = TWebImageStatus::NoFolder;
    // Text key for the status label: "lang_Hint_CanUpgrade" (followed by the
    // size) or "lang_Hint_OverSize"; empty for failures reported by Message.
    QString StatusKey;
    QString FileName;    // file a failure concerns, if any
    QByteArray WebImage; // the ready image; empty unless Ready
    // Ready: length of the image. OverSize: the size the image would have had
    // (at least). Otherwise 0.
    qint64 WebImageSize = 0;
    QList<TFileStruct> Files; // directory of the ready image, in order

    bool Ok() const { return Status == TWebImageStatus::Ready; }
};

// Receives "lang_Hint_SearchingFile" after each directory entry of the walk
// and "lang_Hint_Initializing" once the walk is done; the window shows the
// text and lets pending events run.
using TWebImageProgress = std::function<void(const QString &StatusKey)>;

// Collects the folder and builds its image. Each file is read once and the
// layout follows the bytes actually read. On any failure no image is returned,
// so the caller keeps the one it had.
TWebImageResult MakeWebImage(const QString &Path, const TWebImageProgress &Progress = {});

// A file as an image lists it.
struct TWebImageEntry
{
    QString Name;       // as stored, Latin-1, with its leading "/"
    quint32 DataAddr = 0;
    quint32 DataSize = 0;
};

struct TWebImageCheck
{
    bool Ok = false;
    QString Error; // what is wrong, in English, when not Ok
    QList<TWebImageEntry> Entries; // in chain order
};

// Reads an image back: the header's chain of entries, each name and data
// block inside the image, no entry twice, size within the device's limit.
// An image file given to an upload is checked with it before any byte goes out.
TWebImageCheck CheckWebImage(QByteArrayView Image);

// Error report for a failure that has no status key (English or Chinese).
QString WebImageFailureText(const TWebImageResult &Result, bool Chinese);
