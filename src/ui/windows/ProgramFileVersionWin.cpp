#include "windows/ProgramVersion.h"

#include <QByteArray>

#include <windows.h>

#ifndef TARVEX_VERSION
#define TARVEX_VERSION ""
#endif

QString fileVersionText()
{
    // What Explorer shows in the file's properties, read from the very file.
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD handle = 0;
    const DWORD size = length > 0 && length < MAX_PATH ? ::GetFileVersionInfoSizeW(path, &handle) : 0;
    if (size > 0) {
        QByteArray info(int(size), Qt::Uninitialized);
        void *fixed = nullptr;
        UINT fixedSize = 0;
        if (::GetFileVersionInfoW(path, 0, size, info.data())
            && ::VerQueryValueW(info.constData(), L"\\", &fixed, &fixedSize) && fixedSize >= sizeof(VS_FIXEDFILEINFO)) {
            const auto *v = static_cast<const VS_FIXEDFILEINFO *>(fixed);
            return QStringLiteral("%1.%2.%3.%4")
                .arg(HIWORD(v->dwFileVersionMS))
                .arg(LOWORD(v->dwFileVersionMS))
                .arg(HIWORD(v->dwFileVersionLS))
                .arg(LOWORD(v->dwFileVersionLS));
        }
    }
    // A test program has no version resource of its own.
    return QStringLiteral(TARVEX_VERSION);
}
