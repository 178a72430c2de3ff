#include "settings/IniText.h"

#include "lang/Gb18030.h"

#include "lang/LanguageList.h"


#include <algorithm>

namespace {

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool parseSectionLine(QStringView line, QString *name)
{
    const QStringView t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    *name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed().toString();
    return true;
}

// A line end read, shared: the three kinds need no copy of their own.
QByteArray lineEnd(QByteArrayView end)
{
    if (end == "\r\n")
        return QByteArrayLiteral("\r\n");
    if (end == "\n")
        return QByteArrayLiteral("\n");
    if (end == "\r")
        return QByteArrayLiteral("\r");
    return end.toByteArray();
}

// The key of a "key=value" line and what follows the "=", as views into
// the line: a lookup walks every line of a section, so it copies nothing.
bool parseKeyLine(QStringView line, QStringView *key, QStringView *rest)
{
    const QStringView t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = t.left(eq).trimmed();
    *rest = t.mid(eq + 1);
    return true;
}

QString valueOf(QStringView rest)
{
    // A value ends at a zero byte, as it does when written.
    if (const qsizetype zero = rest.indexOf(QChar(0)); zero >= 0)
        rest.truncate(zero);
    return rest.trimmed().toString();
}

QString oneLine(QString value)
{
    // A value is a zero-terminated string to the profile functions: a
    // zero-padded byte field (a device name from its record) ends at its
    // first zero instead of putting zero bytes into the file.
    if (const qsizetype zero = value.indexOf(QChar(0)); zero >= 0)
        value.truncate(zero);
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

bool parseDigits(const QString &digits, int base, quint64 limit, quint64 *out)
{
    if (digits.isEmpty())
        return false;
    quint64 v = 0;
    for (QChar c : digits) {
        const int d = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
            : (base == 16 && c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
            ? c.toLower().unicode() - 'a' + 10
            : -1;
        if (d < 0 || d >= base)
            return false;
        v = v * quint64(base) + quint64(d);
        if (v > limit)
            return false;
    }
    *out = v;
    return true;
}

} // namespace

bool iniStrToInt(const QString &text, int *value)
{
    QString s = text;
    bool negative = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        negative = s.at(0) == QLatin1Char('-');
        s.remove(0, 1);
    }
    int base = 10;
    if (s.startsWith(QLatin1Char('$'))) {
        base = 16;
        s.remove(0, 1);
    } else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        s.remove(0, 2);
    }
    const quint64 limit = negative ? 0x80000000ULL : 0x7FFFFFFFULL;
    quint64 v = 0;
    if (!parseDigits(s, base, limit, &v))
        return false;
    *value = negative ? int(-qint64(v)) : int(v);
    return true;
}

namespace {

QString folded(const QString &name)
{
    return name.toCaseFolded();
}

} // namespace

IniText IniText::fromBytes(const QByteArray &bytes)
{
    IniText t;
    QByteArrayView body(bytes);
    if (body.startsWith("\xEF\xBB\xBF")) {
        t.m_byteOrderMark = true;
        body = body.sliced(3);
    }
    bool endSeen = false;
    for (const RawLine &raw : splitRawLines(body)) {
        Line line;
        line.raw = raw.text.toByteArray();
        line.end = lineEnd(raw.end);
        // New lines end as the file's lines do, but never with a lone CR:
        // followed by a blank LF line it would read back as one CR LF.
        if (!endSeen && !line.end.isEmpty() && line.end != "\r") {
            t.m_newLineEnd = line.end;
            endSeen = true;
        }
        // Decided line by line, so a save that replaces the only line that
        // was not UTF-8 does not change what the others mean.
        bool utf8 = true;
        line.text = decodeTextLine(raw.text, &utf8);
        if (!utf8)
            t.m_encoding = Encoding::Gb18030;
        line.kept = true;
        t.addLine(std::move(line));
    }
    return t;
}

void IniText::addLine(Line line)
{
    QString name;
    if (parseSectionLine(line.text, &name)) {
        const QString key = folded(name);
        if (!m_index.contains(key)) // the first section of a name wins
            m_index.insert(key, int(m_blocks.size()));
        Block block;
        block.hasHeader = true;
        m_blocks.append(std::move(block));
    } else if (m_blocks.isEmpty()) {
        m_blocks.append(Block());
    }
    m_blocks.last().lines.append(std::move(line));
}

void IniText::reindex()
{
    // A written key that reads as a header starts a section of its own, as
    // it will when the file is read again.
    QList<Block> blocks;
    blocks.swap(m_blocks);
    m_index.clear();
    for (Block &block : blocks) {
        for (Line &line : block.lines)
            addLine(std::move(line));
    }
}

QByteArray IniText::toBytes() const
{
    QByteArray out;
    if (m_byteOrderMark)
        out += "\xEF\xBB\xBF";
    for (int b = 0; b < m_blocks.size(); ++b) {
        const QList<Line> &lines = m_blocks.at(b).lines;
        for (int i = 0; i < lines.size(); ++i) {
            const Line &line = lines.at(i);
            out += line.kept ? line.raw : encode(line.text);
            const bool last = b == m_blocks.size() - 1 && i == lines.size() - 1;
            // A last line without a line end keeps it that way unless changed.
            if (!line.end.isEmpty())
                out += line.end;
            else if (!last || !line.kept)
                out += m_newLineEnd;
        }
    }
    return out;
}

QByteArray IniText::encode(const QString &text) const
{
    if (m_encoding == Encoding::Gb18030) {
        const QByteArray bytes = Gb18030::encode(text);
        // A line whose GB18030 bytes happen to be valid UTF-8 would read back
        // as other characters: such a line goes in UTF-8.
        const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
        if (ascii || !isValidUtf8(bytes))
            return bytes;
    }
    return text.toUtf8();
}

int IniText::findBlock(const QString &section) const
{
    return m_index.value(folded(section), -1);
}

int IniText::findKey(const Block &block, const QString &ident, QString *value) const
{
    QStringView key, rest;
    for (int i = block.hasHeader ? 1 : 0; i < block.lines.size(); ++i) {
        if (parseKeyLine(block.lines.at(i).text, &key, &rest) && sameName(key, ident)) {
            if (value)
                *value = valueOf(rest);
            return i;
        }
    }
    return -1;
}

QString IniText::readString(const QString &section, const QString &ident, const QString &defaultValue) const
{
    const int b = findBlock(section);
    QString value;
    return b >= 0 && findKey(m_blocks.at(b), ident, &value) >= 0 ? value : defaultValue;
}

int IniText::readInteger(const QString &section, const QString &ident, int defaultValue) const
{
    const int b = findBlock(section);
    QString text;
    int value = 0;
    if (b >= 0 && findKey(m_blocks.at(b), ident, &text) >= 0 && iniStrToInt(text, &value))
        return value;
    return defaultValue;
}

bool IniText::readBool(const QString &section, const QString &ident, bool defaultValue) const
{
    return readInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

bool IniText::valueExists(const QString &section, const QString &ident) const
{
    const int b = findBlock(section);
    return b >= 0 && findKey(m_blocks.at(b), ident, nullptr) >= 0;
}

bool IniText::sectionExists(const QString &section) const
{
    return findBlock(section) >= 0;
}

QStringList IniText::readSection(const QString &section) const
{
    QStringList keys;
    const int b = findBlock(section);
    if (b < 0)
        return keys;
    const Block &block = m_blocks.at(b);
    QStringView key, rest;
    for (int i = 1; i < block.lines.size(); ++i) {
        if (parseKeyLine(block.lines.at(i).text, &key, &rest))
            keys << key.toString();
    }
    return keys;
}

void IniText::writeString(const QString &section, const QString &ident, const QString &value)
{
    Line line;
    line.text = ident + QLatin1Char('=') + oneLine(value);
    QString name;
    const bool looksLikeHeader = parseSectionLine(line.text, &name);

    const int b = findBlock(section);
    if (b < 0) {
        Line header;
        header.text = QLatin1Char('[') + section + QLatin1Char(']');
        addLine(std::move(header));
        m_blocks.last().lines.append(std::move(line));
    } else {
        Block &block = m_blocks[b];
        const int at = findKey(block, ident, nullptr);
        if (at >= 0) {
            Line &old = block.lines[at];
            // The same text keeps the bytes it was read with.
            if (old.text != line.text) {
                old.text = line.text;
                old.kept = false;
            }
        } else {
            // After the section's last non-blank line, so blank separators stay put.
            int insert = 1;
            for (int i = block.lines.size() - 1; i > 0; --i) {
                if (!block.lines.at(i).text.trimmed().isEmpty()) {
                    insert = i + 1;
                    break;
                }
            }
            block.lines.insert(insert, std::move(line));
        }
    }
    if (looksLikeHeader)
        reindex();
}
