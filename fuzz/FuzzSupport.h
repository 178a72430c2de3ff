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

// The process's scratch folder, on tmpfs when there is one (each run writes
// and removes real files); removed with everything in it at exit.
inline const QString &ScratchFolder()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/tarvex-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/tarvex-fuzz-XXXXXX"));
    static const QString path = dir.path();
    Require(dir.isValid(), "scratch folder can be made", dir.errorString());
    return path;
}
