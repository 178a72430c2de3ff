/*
 * Keeps translation rows as parallel string lists, one set built in and one read from a text file,
 * and resolves texts against them. Reading runs from bytes to decoded lines to fields split at the
 * bars; writing builds the same format from the built-in rows. A lookup first finds a row as a
 * source and an index, which is remembered, and only then picks the text in the wanted language.
 * Since remembered results hold indexes and not texts, a change of language needs no clearing, but
 * a change of rows must call rowsChanged.
 */
#include "LanguageList.h"

#include "lang/Gb18030.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Stands for a line break within a text of the file, so a text that itself holds three slashes
// reads back with a break in their place.
const QString LineBreakMark = QStringLiteral("///");

// Returns the first match, which is what makes the earliest of several duplicate rows win, or -1
// when there is none.
int indexOfText(const QStringList &list, const QString &str)
{
    for (int i = 0; i < list.size(); ++i) {
        if (QString::compare(list.at(i), str, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A file line holds one row, so no line break may survive inside a text.
QString escapeLineBreaks(QString text)
{
    // The pair goes first: replaced one by one, its CR and LF would leave two marks, and one break
    // would come back as two.
    text.replace(QStringLiteral("\r\n"), LineBreakMark);
    text.replace(QLatin1Char('\r'), LineBreakMark);
    text.replace(QLatin1Char('\n'), LineBreakMark);
    return text;
}

// Each mark becomes a plain LF, so a text written with CR LF comes back from the file with LF
// alone.
QString unescapeLineBreaks(QString text)
{
    return text.replace(LineBreakMark, QStringLiteral("\n"));
}

} // namespace

QList<RawLine> splitRawLines(QByteArrayView bytes)
{
    QList<RawLine> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        // A CR takes a directly following LF with it; the bounds test lets a CR stand as the very
        // last byte.
        const qsizetype endSize = c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n' ? 2 : 1;
        lines.append(RawLine{bytes.sliced(start, i - start), bytes.sliced(i, endSize)});
        // Moves onto the last byte of the line end, and the loop's own step then leaves it; for CR
        // LF this keeps the LF from ending a second, empty line.
        i += endSize - 1;
        start = i + 1;
    }
    // Only leftover bytes make a last line: "a\n" gives one line, "a\nb" gives two, and empty
    // input gives none.
    if (start < n)
        lines.append(RawLine{bytes.sliced(start), QByteArrayView()});
    return lines;
}

bool isValidUtf8(QByteArrayView bytes)
{
    // Stateless makes a character cut off at the end of the bytes an error instead of something
    // held back for a next call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes); // decodes only when taken as a string
    return !utf8.hasError();
}

QString decodeTextLine(QByteArrayView line, bool *utf8)
{
    // Most lines are plain ASCII, which reads the same in either encoding;
    // a decoder is set up only for the others.
    if (std::all_of(line.begin(), line.end(), [](char c) { return uchar(c) < 0x80; })) {
        if (utf8)
            *utf8 = true;
        return QString::fromLatin1(line);
    }
    QStringDecoder fromUtf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = fromUtf8.decode(line);
    // The error state is valid only after the line above has turned the decoder's result into a
    // QString.
    const bool valid = !fromUtf8.hasError();
    if (utf8)
        *utf8 = valid;
    if (valid)
        return text;
    // Without a GB18030 decoder the UTF-8 attempt is returned, with replacement characters where
    // the bytes were invalid.
    return Gb18030::available() ? Gb18030::decode(line) : text;
}

QString decodeTextFile(const QByteArray &bytes)
{
    QByteArrayView body(bytes);
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.sliced(3);
    QString text;
    text.reserve(body.size());
    for (const RawLine &line : splitRawLines(body))
        text += decodeTextLine(line.text) + QString::fromLatin1(line.end);
    return text;
}

// Follows the same line rule as splitRawLines, but on decoded characters and without keeping the
// line ends.
QStringList splitTextLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            // Steps over the LF of a pair, which would otherwise add an empty line after each CR
            // LF.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

bool isChineseLocale(const QString &localeName)
{
    if (localeName.isEmpty())
        return false;
    const QLocale loc(localeName);
    // QLocale fills in the script from the territory, so "zh_CN" passes, while "zh_TW" fails by
    // its script and "zh_SG" by its territory.
    return loc.language() == QLocale::Chinese && loc.script() == QLocale::SimplifiedHanScript
        && loc.territory() == QLocale::China;
}

// The three lists grow together because one index addresses a row in all of them.
void LanguageList::addDefault(const QString &name, const QString &cn, const QString &en)
{
    m_defaultName << name;
    m_defaultCn << cn;
    m_defaultEn << en;
    rowsChanged();
}

// Replaces only the built-in rows; rows read from a file and the current language stay.
void LanguageList::copyDefaults(const LanguageList &from)
{
    m_defaultName = from.m_defaultName;
    m_defaultCn = from.m_defaultCn;
    m_defaultEn = from.m_defaultEn;
    rowsChanged();
}

void LanguageList::init(const QString &fileName)
{
    init(fileName, QLocale::system().name());
}

void LanguageList::init(const QString &fileName, const QString &localeName)
{
    // Must come before the read, so that a newly written file is read back in the same call.
    if (!QFile::exists(fileName))
        writeLangFile(fileName); // on failure the built-in rows serve alone
    m_chinese = isChineseLocale(localeName);
    readLangFile(fileName);
}

void LanguageList::initReadOnly(const QString &fileName)
{
    if (QFile::exists(fileName))
        readLangFile(fileName);
}

// Remembered indexes may point to other rows after a change, and a remembered miss may now have a
// row, so both memos are emptied.
void LanguageList::rowsChanged()
{
    m_anyTextFound.clear();
    m_nameFound.clear();
}

namespace {

// Returns the remembered result for the key or runs find and stores what it gives. Misses are
// stored too, so an unknown text costs its full scan only once.
template<typename value, typename Find>
value remembered(QHash<QString, value> &memo, qsizetype maxRemembered, const QString &key, Find find)
{
    if (const auto known = memo.constFind(key); known != memo.cend())
        return *known;
    // A full memo is emptied as a whole rather than entry by entry: with 4096 keys held, the next
    // new key leaves just itself.
    if (memo.size() >= maxRemembered)
        memo.clear();
    const value found = find();
    memo.insert(key, found);
    return found;
}

} // namespace

// All three columns of the file are tried before any built-in row, so a text that matches a file
// row's English beats a built-in key of the same spelling. The index names the row and not the
// column that matched, which lets a Chinese text lead to its English one.
LanguageList::Found LanguageList::findAnyText(const QString &str) const
{
    return remembered(m_anyTextFound, MaxRemembered, str, [&] {
        int i = indexOfText(m_nameLangList, str);
        if (i < 0)
            i = indexOfText(m_cnLangList, str);
        if (i < 0)
            i = indexOfText(m_enLangList, str);
        if (i >= 0)
            return Found{Found::File, i};
        int j = indexOfText(m_defaultName, str);
        if (j < 0)
            j = indexOfText(m_defaultCn, str);
        if (j < 0)
            j = indexOfText(m_defaultEn, str);
        return j >= 0 ? Found{Found::Default, j} : Found{};
    });
}

LanguageList::Found LanguageList::findName(const QString &name) const
{
    return remembered(m_nameFound, MaxRemembered, name, [&] {
        if (const int i = indexOfText(m_nameLangList, name); i >= 0)
            return Found{Found::File, i};
        if (const int j = indexOfText(m_defaultName, name); j >= 0)
            return Found{Found::Default, j};
        return Found{};
    });
}

// The row's text in one language; a null string when the row has none.
QString LanguageList::text(const Found &found, bool chinese) const
{
    switch (found.source) {
    case Found::File:
        // Needs no length check, since readLangFile adds to all three lists for each row it takes.
        return chinese ? m_cnLangList.at(found.index) : m_enLangList.at(found.index);
    case Found::Default: {
        const QStringList &texts = chinese ? m_defaultCn : m_defaultEn;
        return found.index < texts.size() ? texts.at(found.index) : QString();
    }
    case Found::None:
        break;
    }
    return QString();
}

// The row's text in the current language; the key back when there is no row,
// or only a built-in row short of either text.
QString LanguageList::textOrKey(const Found &found, const QString &key) const
{
    // Only a missing or incomplete row gives the key back; a row whose text is empty gives that
    // empty text.
    if (found.source == Found::None
        || (found.source == Found::Default && (found.index >= m_defaultCn.size() || found.index >= m_defaultEn.size())))
        return key;
    return text(found, m_chinese);
}

QString LanguageList::textOf(const QString &str) const
{
    return textOrKey(findAnyText(str), str);
}

QString LanguageList::textOfKey(const QString &name) const
{
    return textOrKey(findName(name), name);
}

QString LanguageList::chineseText(const QString &name) const
{
    return text(findName(name), true);
}

QString LanguageList::englishText(const QString &name) const
{
    return text(findName(name), false);
}

bool LanguageList::writeLangFile(const QString &fileName) const
{
    QString text = QString::fromUtf8(LangFileHeader) + QStringLiteral("\r\n");
    // The shortest list sets the count, which keeps every index below valid in all three.
    const qsizetype rows = qMin(m_defaultName.size(), qMin(m_defaultCn.size(), m_defaultEn.size()));
    for (qsizetype i = 0; i < rows; ++i) {
        // A row with key k, Chinese "a", line break, "b" and English "c" becomes k|a///b|c.
        text += m_defaultName.at(i) + QLatin1Char('|') + escapeLineBreaks(m_defaultCn.at(i))
            + QLatin1Char('|') + escapeLineBreaks(m_defaultEn.at(i)) + QStringLiteral("\r\n");
    }
    // All or nothing: a half-written file would later be read as the truth.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    // A short count or -1 means the write failed; cancelling leaves a file already at that path as
    // it was.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Appends to the rows read so far, so after a second read the earlier file's rows still win. A
// file that cannot be opened changes nothing.
void LanguageList::readLangFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = splitTextLines(decodeTextFile(file.readAll()));
    for (const QString &line : lines) {
        // This also skips the header that writeLangFile puts first, as it starts with a semicolon.
        if (line.isEmpty() || line.at(0) == QLatin1Char(';'))
            continue;
        QString key, cn, en;
        const qsizetype first = line.indexOf(QLatin1Char('|'));
        if (first >= 0) {
            key = line.left(first);
            const qsizetype second = line.indexOf(QLatin1Char('|'), first + 1);
            if (second >= 0)
                cn = line.mid(first + 1, second - first - 1);
            // The English text follows the last bar: k|a|b gives "a" and "b", while k|b, with a
            // single bar, leaves the Chinese empty and gives "b" as English.
            en = line.mid(line.lastIndexOf(QLatin1Char('|')) + 1);
        }
        m_nameLangList << key;
        m_cnLangList << unescapeLineBreaks(cn);
        m_enLangList << unescapeLineBreaks(en);
    }
    rowsChanged();
}
