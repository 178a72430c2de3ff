#pragma once
// What the fuzz targets share: a failed property stops the run like a crash,
// so libFuzzer keeps the input; the input is read as a stream of small
// fields; files live in a scratch folder on tmpfs that goes with the process.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A target's own checks are not the code under test: kept out of the
// coverage, they neither steer the fuzzer nor slow every run down.
#if defined(__clang__)
#define FUZZ_CHECK_CODE __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_CHECK_CODE
#endif

// A property that does not hold: print why and abort, so the input is kept.
inline void Require(bool holds, const char *property, const QString &detail = QString())
{
    if (holds)
        return;
    QByteArray text = detail.toUtf8();
    text.replace('\0', "\\0"); // a zero byte would end the message
    std::fprintf(stderr, "PROPERTY FAILED: %s%s%s\n", property, detail.isEmpty() ? "" : ": ", text.constData());
    std::fflush(stderr);
    std::abort();
}

// Reads the fuzz input front to back; past its end every field reads zero.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size) : FData(data), FSize(size) {}

    bool atEnd() const { return FPos >= FSize; }
    size_t left() const { return FSize - FPos; }
    uint8_t byte() { return FPos < FSize ? FData[FPos++] : 0; }
    quint16 word() { return quint16(byte() << 8 | byte()); }
    // At most count bytes, fewer at the end of the input.
    QByteArray take(size_t count)
    {
        const size_t n = count < left() ? count : left();
        QByteArray bytes(reinterpret_cast<const char *>(FData + FPos), qsizetype(n));
        FPos += n;
        return bytes;
    }
    QByteArray rest() { return take(left()); }

private:
    const uint8_t *FData;
    size_t FSize;
    size_t FPos = 0;
};

// One application object for the whole process: timers and sockets of the
// engine need it. Made once from the fuzzer's own arguments.
inline void EnsureCoreApplication(int *argc, char ***argv)
{
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(*argc, *argv);
    Q_UNUSED(app);
}

// Scratch folders of fuzz processes that ended without their clean-up (a
// finding aborts): the process id is part of the name.
inline void RemoveStaleScratchFolders(const QString &parent)
{
    const QStringList names = QDir(parent).entryList({QStringLiteral("tarvex-fuzz-*")}, QDir::Dirs);
    for (const QString &name : names) {
        bool ok = false;
        const qint64 pid = name.section(QLatin1Char('-'), 2, 2).toLongLong(&ok);
        if (ok && pid > 0 && !QDir(QStringLiteral("/proc/%1").arg(pid)).exists())
            QDir(parent + QLatin1Char('/') + name).removeRecursively();
    }
}

// The process's scratch folder, on tmpfs when there is one (each run writes
// and removes real files); removed with everything in it at exit.
inline const QString &ScratchFolder()
{
    static const QString parent = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static QTemporaryDir dir = [] {
        RemoveStaleScratchFolders(parent);
        return QTemporaryDir(parent + QStringLiteral("/tarvex-fuzz-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
    }();
    static const QString path = dir.path();
    Require(dir.isValid(), "scratch folder can be made", dir.errorString());
    return path;
}
