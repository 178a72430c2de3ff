/*
 * Keeps two sets of rows, each a key with a Chinese and an English text: the built-in ones and
 * those read from a language file. Init() writes a missing file from the built-in rows, so these
 * must be added first; then it picks the language and appends the file's rows. Lookups search the
 * file's rows before the built-in ones, and positions found are remembered until the rows change.
 * The decoding helpers judge each line by itself, so one file may mix UTF-8 and GB18030 lines.
 */
#include "KivoLang.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

const QString LineBreakMark = QStringLiteral("///");

// First match, ignoring case; -1 when there is none.
int IndexOfText(const QStringList &list, const QString &str)
{
    for (int i = 0; i < list.size(); ++i) {
        if (QString::compare(list.at(i), str, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A file line holds one row, so no line break may survive inside a text.
QString EscapeLineBreaks(QString text)
{
    // The pair goes first: replaced singly, "\r\n" would become two marks and read back as two
    // line breaks.
    text.replace(QStringLiteral("\r\n"), LineBreakMark);
    text.replace(QLatin1Char('\r'), LineBreakMark);
    text.replace(QLatin1Char('\n'), LineBreakMark);
    return text;
}

// Not an exact inverse: a text that had "\r\n" comes back with "\n".
QString UnescapeLineBreaks(QString text)
{
    return text.replace(LineBreakMark, QStringLiteral("\n"));
}

} // namespace

// The lines are views into the caller's bytes, which must outlive them. "a\r\nb" gives "a" with
// the end "\r\n", then "b" with an empty end; a line end at the very end adds no empty line.
QList<TRawLine> SplitRawLines(QByteArrayView bytes)
{
    QList<TRawLine> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        const qsizetype endSize = c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n' ? 2 : 1;
        lines.append(TRawLine{bytes.sliced(start, i - start), bytes.sliced(i, endSize)});
        // Leaves i on the last byte of the line end; the loop's ++i then steps past it.
        i += endSize - 1;
        start = i + 1;
    }
    if (start < n)
        lines.append(TRawLine{bytes.sliced(start), QByteArrayView()});
    return lines;
}

bool IsValidUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes); // decodes only when taken as a string
    return !utf8.hasError();
}

// UTF-8 comes first because its strict form shows when bytes are something else. Without a GB18030
// converter the UTF-8 result stays, replacement characters included. utf8 may be null.
QString DecodeTextLine(QByteArrayView line, bool *utf8)
{
    QStringDecoder fromUtf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = fromUtf8.decode(line);
    const bool valid = !fromUtf8.hasError();
    if (utf8)
        *utf8 = valid;
    if (valid)
        return text;
    QStringDecoder gb("GB18030", QStringConverter::Flag::Stateless);
    return gb.isValid() ? QString(gb.decode(line)) : text;
}

QString DecodeTextFile(const QByteArray &bytes)
{
    QByteArrayView body(bytes);
    // Left in place, the byte order mark would join the first line and hide a leading ";" or
    // change its key.
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.sliced(3);
    QString text;
    text.reserve(body.size());
    for (const TRawLine &line : SplitRawLines(body))
        text += DecodeTextLine(line.Text) + QString::fromLatin1(line.End);
    return text;
}

QStringList SplitTextLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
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

bool IsChineseLocale(const QString &LocaleName)
{
    if (LocaleName.isEmpty())
        return false;
    const QLocale loc(LocaleName);
    // zh_CN passes; zh_TW (Traditional) and zh_SG (Simplified, but Singapore) do not.
    return loc.language() == QLocale::Chinese && loc.script() == QLocale::SimplifiedHanScript
        && loc.territory() == QLocale::China;
}

// The three lists share one index, so they must grow together.
void TKivoLangList::AddDefault(const QString &Name, const QString &CN, const QString &EN)
{
    FDefaultName << Name;
    FDefaultCN << CN;
    FDefaultEN << EN;
    RowsChanged();
}

void TKivoLangList::CopyDefaults(const TKivoLangList &From)
{
    FDefaultName = From.FDefaultName;
    FDefaultCN = From.FDefaultCN;
    FDefaultEN = From.FDefaultEN;
    RowsChanged();
}

void TKivoLangList::Init(const QString &FileName)
{
    Init(FileName, QLocale::system().name());
}

void TKivoLangList::Init(const QString &FileName, const QString &LocaleName)
{
    if (!QFile::exists(FileName))
        WriteLangFile(FileName); // on failure the built-in rows serve alone
    LangBool = IsChineseLocale(LocaleName);
    ReadLangFile(FileName);
}

// Unlike Init(), creates no file and leaves the current language alone.
void TKivoLangList::ReadOnly(const QString &FileName)
{
    if (QFile::exists(FileName))
        ReadLangFile(FileName);
}

// Has to follow each change of the rows: the memos hold row positions and also misses, which would
// hide a row added later.
void TKivoLangList::RowsChanged()
{
    FAnyTextFound.clear();
    FNameFound.clear();
}

namespace {

template<typename Value, typename Find>
Value Remembered(QHash<QString, Value> &memo, qsizetype maxRemembered, const QString &key, Find find)
{
    if (const auto known = memo.constFind(key); known != memo.cend())
        return *known;
    // Emptied as a whole when full, which bounds the memory without tracking which entry is
    // oldest.
    if (memo.size() >= maxRemembered)
        memo.clear();
    const Value found = find();
    memo.insert(key, found);
    return found;
}

} // namespace

// Takes a key or a text in either language. A key match beats a text match within one set of rows,
// but a text match in the file beats a key match among the built-in rows.
TKivoLangList::Found TKivoLangList::findAnyText(const QString &Str) const
{
    return Remembered(FAnyTextFound, MaxRemembered, Str, [&] {
        int i = IndexOfText(FNameLangList, Str);
        if (i < 0)
            i = IndexOfText(FCNLangList, Str);
        if (i < 0)
            i = IndexOfText(FENLangList, Str);
        if (i >= 0)
            return Found{Found::File, i};
        int j = IndexOfText(FDefaultName, Str);
        if (j < 0)
            j = IndexOfText(FDefaultCN, Str);
        if (j < 0)
            j = IndexOfText(FDefaultEN, Str);
        return j >= 0 ? Found{Found::Default, j} : Found{};
    });
}

TKivoLangList::Found TKivoLangList::findName(const QString &Name) const
{
    return Remembered(FNameFound, MaxRemembered, Name, [&] {
        if (const int i = IndexOfText(FNameLangList, Name); i >= 0)
            return Found{Found::File, i};
        if (const int j = IndexOfText(FDefaultName, Name); j >= 0)
            return Found{Found::Default, j};
        return Found{};
    });
}

// The row's text in one language; a null string when the row has none.
QString TKivoLangList::Text(const Found &found, bool Chinese) const
{
    switch (found.source) {
    case Found::File:
        return Chinese ? FCNLangList.at(found.index) : FENLangList.at(found.index);
    case Found::Default: {
        // A built-in index may come from a longer list, hence the check; ReadLangFile() always
        // adds to the file's three lists together.
        const QStringList &texts = Chinese ? FDefaultCN : FDefaultEN;
        return found.index < texts.size() ? texts.at(found.index) : QString();
    }
    case Found::None:
        break;
    }
    return QString();
}

// The row's text in the current language; the key back when there is no row,
// or only a built-in row short of either text.
QString TKivoLangList::TextOrKey(const Found &found, const QString &Key) const
{
    if (found.source == Found::None
        || (found.source == Found::Default && (found.index >= FDefaultCN.size() || found.index >= FDefaultEN.size())))
        return Key;
    return Text(found, LangBool);
}

QString TKivoLangList::AllLangFun(const QString &Str) const
{
    return TextOrKey(findAnyText(Str), Str);
}

QString TKivoLangList::NameLangFun(const QString &Name) const
{
    return TextOrKey(findName(Name), Name);
}

// Gives a null string for an unknown name, where NameLangFun() gives the name back.
QString TKivoLangList::CNLangFun(const QString &Name) const
{
    return Text(findName(Name), true);
}

QString TKivoLangList::ENLangFun(const QString &Name) const
{
    return Text(findName(Name), false);
}

bool TKivoLangList::WriteLangFile(const QString &FileName) const
{
    QString text = QString::fromUtf8(LangFileHeader) + QStringLiteral("\r\n");
    // Stops at the shortest list, so that each row written is complete.
    const qsizetype rows = qMin(FDefaultName.size(), qMin(FDefaultCN.size(), FDefaultEN.size()));
    for (qsizetype i = 0; i < rows; ++i) {
        text += FDefaultName.at(i) + QLatin1Char('|') + EscapeLineBreaks(FDefaultCN.at(i))
            + QLatin1Char('|') + EscapeLineBreaks(FDefaultEN.at(i)) + QStringLiteral("\r\n");
    }
    // All or nothing: a half-written file would later be read as the truth.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void TKivoLangList::ReadLangFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = SplitTextLines(DecodeTextFile(file.readAll()));
    for (const QString &line : lines) {
        // Lines starting with ";" are comments.
        if (line.isEmpty() || line.at(0) == QLatin1Char(';'))
            continue;
        QString key, cn, en;
        const qsizetype first = line.indexOf(QLatin1Char('|'));
        if (first >= 0) {
            key = line.left(first);
            const qsizetype second = line.indexOf(QLatin1Char('|'), first + 1);
            if (second >= 0)
                cn = line.mid(first + 1, second - first - 1);
            // The English text starts after the last "|": "k|a|b" gives a and b, "k|b" leaves the
            // Chinese empty, and "k|a|b|c" gives a and c.
            en = line.mid(line.lastIndexOf(QLatin1Char('|')) + 1);
        }
        // Appended, not replaced: after a second file, the earlier row of a repeated key still
        // answers.
        FNameLangList << key;
        FCNLangList << UnescapeLineBreaks(cn);
        FENLangList << UnescapeLineBreaks(en);
    }
    RowsChanged();
}
