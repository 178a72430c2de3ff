/*
 * Converts between the byte arrays of the protocol and the text shown or typed for them:
 * addresses, numbers and fixed-length fields. Parsing is built in layers, with address text going
 * through the list splitter and the integer parser, and MAC text through blank removal and hex
 * digits. Text that cannot be converted throws ConvertError, so callers of the parsing functions
 * must be ready to catch it. No state is kept between calls.
 */
#include "Conversions.h"

namespace {

// Zero is left out on purpose: commaTextSplit sees zeros past the end of its text, and its
// blank-skipping loops would never stop there if zero counted as blank.
bool isBlankOrControl(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= ' ';
}

QString hexPair(quint8 b)
{
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

// Blanks separate items just as commas do, and quotes protect both: a b,"c,d" gives a, then b,
// then c,d.
QStringList commaTextSplit(const QString &text)
{
    QStringList items;
    const int len = text.size();
    // A zero character ends the text, as it ends a C string.
    auto at = [&](int i) -> QChar { return i < len ? text.at(i) : QChar(0); };
    int p = 0;
    while (isBlankOrControl(at(p)))
        ++p;
    while (at(p) != QChar(0)) {
        QString item;
        if (at(p) == QLatin1Char('"')) {
            ++p;
            while (at(p) != QChar(0)) {
                if (at(p) == QLatin1Char('"')) {
                    // A doubled quote inside quotes stands for one quote character; a single one
                    // closes the item. Without a closing quote the item runs to the end of the
                    // text.
                    if (at(p + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += at(p);
                ++p;
            }
        } else {
            const int start = p;
            // Stops at once on a comma, which is how a,,b gets its empty middle item.
            while (at(p).unicode() > ' ' && at(p) != QLatin1Char(','))
                ++p;
            item = text.mid(start, p - start);
        }
        items << item;
        while (isBlankOrControl(at(p)))
            ++p;
        if (at(p) == QLatin1Char(',')) {
            // The outer loop ends at the zero after a final comma, so the empty last item of "a,"
            // has to be added here.
            if (at(p + 1) == QChar(0))
                items << QString();
            do
                ++p;
            while (isBlankOrControl(at(p)));
        }
    }
    return items;
}

// Afterwards each character fits in one byte, and the length is unchanged.
QString ansiPass(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() > 0xFF)
            c = QLatin1Char('?');
    }
    return out;
}

qint32 strToInt32(const QString &text)
{
    bool ok = false;
    // toInt accepts surrounding blanks; the conversions do not.
    const qint32 v = text.trimmed() == text ? text.toInt(&ok, 10) : 0;
    // Also reached for empty text, for text with blanks around it and for numbers beyond 32 bits.
    if (!ok)
        throw ConvertError(ConvertError::Conversion,
                            QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

// Each byte becomes the character of the same value, zeros included, so the text is always n
// characters long.
QString bufToStr(const quint8 *bytes, int n)
{
    QString s;
    s.reserve(n);
    for (int i = 0; i < n; ++i)
        s += QChar(ushort(bytes[i]));
    return s;
}

QString bufToStr(QByteArrayView bytes)
{
    return bufToStr(reinterpret_cast<const quint8 *>(bytes.data()), int(bytes.size()));
}

// Each pair is followed by a blank, the last one too; macToEditStr cuts that one off.
QString macToStr(const Bytes6 &mac)
{
    QString s;
    for (quint8 b : mac)
        s += hexPair(b) + QLatin1Char(' ');
    return s;
}

QString macToEditStr(const Bytes6 &mac)
{
    return macToStr(mac).chopped(1);
}

Bytes6 strToMac(const QString &text)
{
    Bytes6 mac{};
    QString s = ansiPass(removeBlanks(text));
    // Short input is filled up on the right: "AABB" gives AA BB 00 00 00 00. Digits after the
    // twelfth are ignored.
    while (s.size() < 12)
        s += QLatin1Char('0');
    for (int i = 0; i < 6; ++i) {
        const int hi = hexDigit(s.at(2 * i));
        const int lo = hexDigit(s.at(2 * i + 1));
        if (hi < 0 || lo < 0)
            throw ConvertError(ConvertError::Conversion,
                                QStringLiteral("'%1' is not a valid hexadecimal pair").arg(s.mid(2 * i, 2)));
        mac[i] = quint8(hi * 16 + lo);
    }
    return mac;
}

QString ipToStr(const quint8 *b)
{
    return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

QString ipToStr(const Bytes4 &wireOrder)
{
    return ipToStr(wireOrder.data());
}

QString ipToStrRev(const Bytes4 &b)
{
    return QStringLiteral("%1.%2.%3.%4").arg(b[3]).arg(b[2]).arg(b[1]).arg(b[0]);
}

Bytes4 strToIpRev(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    const QStringList items = commaTextSplit(s);
    Bytes4 ip{};
    for (int i = 0; i < 4; ++i) {
        if (i >= items.size())
            throw ConvertError(ConvertError::ListIndex,
                                QStringLiteral("List index out of bounds (%1)").arg(i));
        ip[3 - i] = quint8(strToInt32(items.at(i)) & 0xFF);
    }
    return ip;
}

// Low byte first: 8080 is 0x1F90 and gives 0x90, 0x1F. Only the lower 16 bits are kept.
Bytes2 strToBuf2(const QString &text)
{
    const quint32 v = quint32(strToInt32(text));
    return Bytes2{quint8(v & 0xFF), quint8((v >> 8) & 0xFF)};
}

quint16 buf2ToUInt(const Bytes2 &b)
{
    return quint16(b[0] + 256 * b[1]);
}

// Writes exactly n bytes, so dest must have room for them. Short text is filled up with zeros, but
// text of n or more characters is cut and leaves no ending zero.
void strToFixedBuf(quint8 *dest, const QString &text, int n)
{
    for (int i = 0; i < n; ++i)
        dest[i] = i < text.size() ? quint8(text.at(i).unicode() & 0xFF) : 0;
}

bool isModuleReplyText(const quint8 *bytes, int count)
{
    int dots = 0;
    int commas = 0;
    bool commaSeen = false;
    for (int i = 0; i < count; ++i) {
        if (bytes[i] == '.' && !commaSeen) {
            if (dots >= 4)
                return false;
            ++dots;
        } else if (bytes[i] == ',') {
            commaSeen = true;
            ++commas;
        }
    }
    return commas >= 2;
}

bool isModuleReplyText(QByteArrayView bytes)
{
    return isModuleReplyText(reinterpret_cast<const quint8 *>(bytes.data()), int(bytes.size()));
}

bool macIsSet(const Bytes6 &mac)
{
    for (quint8 b : mac) {
        if (b != 0)
            return true;
    }
    return false;
}

// Cuts off the zero filling that strToFixedBuf adds; text without a zero comes back whole.
QString untilFirstZero(const QString &text)
{
    const qsizetype z = text.indexOf(QChar(0));
    return z < 0 ? text : text.left(z);
}

// Removes only the space character; a tab stays and makes strToMac throw when it falls within the
// twelve digits read.
QString removeBlanks(const QString &text)
{
    QString s = text;
    s.remove(QLatin1Char(' '));
    return s;
}
