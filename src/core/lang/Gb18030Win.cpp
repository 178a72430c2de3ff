#include "lang/Gb18030.h"

#include <windows.h>

namespace {

// GB18030 itself, or where the system lacks it (Wine) GBK, its two-byte part
// that holds the common Chinese characters.
UINT codePage()
{
    static const UINT page = ::IsValidCodePage(54936) ? 54936 : 936;
    return page;
}

} // namespace

bool Gb18030::available()
{
    return ::IsValidCodePage(codePage());
}

QString Gb18030::decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString();
    // Bytes that are no GB18030 become U+FFFD, as with Qt's converter.
    const int length = ::MultiByteToWideChar(codePage(), 0, bytes.data(), int(bytes.size()), nullptr, 0);
    QString text(length, Qt::Uninitialized);
    ::MultiByteToWideChar(codePage(), 0, bytes.data(), int(bytes.size()), reinterpret_cast<wchar_t *>(text.data()),
                          length);
    return text;
}

QByteArray Gb18030::encode(QStringView text)
{
    if (text.isEmpty())
        return QByteArray();
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int length = ::WideCharToMultiByte(codePage(), 0, wide, int(text.size()), nullptr, 0, nullptr, nullptr);
    QByteArray bytes(length, Qt::Uninitialized);
    ::WideCharToMultiByte(codePage(), 0, wide, int(text.size()), bytes.data(), length, nullptr, nullptr);
    return bytes;
}
