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

namespace {

bool isLead(uchar b)
{
    return b >= 0x81 && b <= 0xFE;
}

bool isTrail(uchar b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
}

bool isDigit(uchar b)
{
    return b >= 0x30 && b <= 0x39;
}

// One character's bytes; U+FFFD when the system cannot convert them.
QString convertOne(QByteArrayView bytes)
{
    wchar_t out[4] = {};
    const int n = ::MultiByteToWideChar(codePage(), MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), out, 4);
    if (n <= 0)
        return QString(QChar::ReplacementCharacter);
    return QString::fromWCharArray(out, n);
}

} // namespace

QString Gb18030::decode(QByteArrayView bytes)
{
    // Sequence by sequence, as Qt's converter reads: a byte that starts no
    // valid sequence becomes U+FFFD and the next byte starts afresh, so an
    // ASCII byte (a line end) is never taken as part of a character, which
    // the system's conversion of a whole text would do.
    QString text;
    text.reserve(bytes.size());
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        const uchar b = uchar(bytes[i]);
        if (b < 0x80) {
            text += QLatin1Char(char(b));
            ++i;
        } else if (isLead(b) && i + 1 < n && isTrail(uchar(bytes[i + 1]))) {
            text += convertOne(bytes.sliced(i, 2));
            i += 2;
        } else if (isLead(b) && i + 3 < n && isDigit(uchar(bytes[i + 1])) && isLead(uchar(bytes[i + 2]))
                   && isDigit(uchar(bytes[i + 3]))) {
            text += convertOne(bytes.sliced(i, 4));
            i += 4;
        } else {
            text += QChar(QChar::ReplacementCharacter);
            ++i;
        }
    }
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
