/*
 * Reads the four-part version from a program file's version resource through the Windows version
 * functions. The running program asks for its own file and falls back on the build's version text.
 */
#include "windows/ProgramVersion.h"

#include <QByteArray>
#include <QDir>

#include <windows.h>

#ifndef TARVEX_VERSION
#define TARVEX_VERSION ""
#endif

QString fileVersionOf(const QString &path)
{
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &handle);
    if (size == 0)
        return QString();
    QByteArray info(int(size), Qt::Uninitialized);
    void *fixed = nullptr;
    UINT fixedSize = 0;
    // fixed points into info's own bytes, so it is valid only while info lives.
    if (!::GetFileVersionInfoW(file.c_str(), 0, size, info.data())
        || !::VerQueryValueW(info.constData(), L"\\", &fixed, &fixedSize) || fixedSize < sizeof(VS_FIXEDFILEINFO))
        return QString();
    const auto *v = static_cast<const VS_FIXEDFILEINFO *>(fixed);
    return QStringLiteral("%1.%2.%3.%4")
        .arg(HIWORD(v->dwFileVersionMS))
        .arg(LOWORD(v->dwFileVersionMS))
        .arg(HIWORD(v->dwFileVersionLS))
        .arg(LOWORD(v->dwFileVersionLS));
}

QString fileVersionText()
{
    // What Explorer shows in the file's properties, read from the very file.
    wchar_t path[MAX_PATH] = {};
    // A length equal to MAX_PATH means that the path was cut off, so it is not used.
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    const QString version = length > 0 && length < MAX_PATH ? fileVersionOf(QString::fromWCharArray(path, int(length)))
                                                            : QString();
    // A test program has no version resource of its own.
    return version.isEmpty() ? QStringLiteral(TARVEX_VERSION) : version;
}
