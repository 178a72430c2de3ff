// lang.txt as the program finds it beside itself: any bytes. The list with
// the built-in rows reads it and answers lookups.
//
// Properties: no crash, leak or undefined behaviour; reading never rewrites
// an existing file; a key the file does not hold answers with its built-in
// text, and a key it holds answers with the first such row of the file.

#include "FuzzSupport.h"

#include "lang/LanguageList.h"
#include "lang/DefaultTexts.h"

#include <QFile>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The English text of the first file row for key, read the way the file's
// format is written down in its header line: key|Chinese|English, "///" for
// a line break, ';' starts a comment line.
std::optional<QString> FileEnglish(const QStringList &lines, const QString &key)
{
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        const QString rowKey = bar < 0 ? QString() : line.left(bar);
        if (QString::compare(rowKey, key, Qt::CaseInsensitive) != 0)
            continue;
        if (bar < 0)
            return QString();
        return line.mid(line.lastIndexOf(QLatin1Char('|')) + 1).replace(QStringLiteral("///"), QStringLiteral("\n"));
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    ScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = ScratchFolder() + QStringLiteral("/lang.txt");
    {
        QFile f(path);
        Require(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "scratch file opens");
        Require(f.write(bytes) == bytes.size(), "scratch file takes the bytes");
    }

    // The built-in rows, made once: the lists are shared, not copied.
    static const LanguageList *const defaults = [] {
        auto *rows = new LanguageList;
        addDefaultTexts(*rows);
        return rows;
    }();
    LanguageList list;
    list.copyDefaults(*defaults);
    list.init(path, QStringLiteral("en_US"));
    Require(ReadAll(path) == bytes, "reading lang.txt leaves it as it was");
    Require(!list.isChinese(), "an English locale reads English");

    const QStringList lines = splitTextLines(decodeTextFile(bytes));
    qsizetype rows = 0;
    for (const QString &line : lines)
        rows += !line.isEmpty() && !line.startsWith(QLatin1Char(';'));
    Require(list.fileRowCount() == rows, "every row line of the file is a row",
            QStringLiteral("%1 rows, %2 read").arg(rows).arg(list.fileRowCount()));

    // Some built-in keys, and the first key the file names.
    QStringList keys;
    for (qsizetype i = 0; i < list.defaultName().size(); i += 1 + list.defaultName().size() / 4)
        keys << list.defaultName().at(i);
    for (const QString &line : lines) {
        if (!line.isEmpty() && !line.startsWith(QLatin1Char(';')) && line.contains(QLatin1Char('|'))) {
            keys << line.left(line.indexOf(QLatin1Char('|')));
            break;
        }
    }
    for (const QString &key : keys) {
        const QString text = list.textOfKey(key);
        if (const auto fromFile = FileEnglish(lines, key)) {
            Require(text == *fromFile, "a key of the file answers with the file's first row", key);
            Require(list.englishText(key) == *fromFile, "English lookup takes the file's row", key);
        } else {
            const qsizetype d = list.defaultName().indexOf(key);
            if (d >= 0 && list.defaultName().indexOf(key, 0) == d) {
                // The first built-in row of that name (matched without case).
                qsizetype first = -1;
                for (qsizetype j = 0; j < list.defaultName().size() && first < 0; ++j) {
                    if (QString::compare(list.defaultName().at(j), key, Qt::CaseInsensitive) == 0)
                        first = j;
                }
                Require(text == list.defaultEn().at(first), "a key the file lacks answers with its built-in text", key);
                Require(list.chineseText(key) == list.defaultCn().at(first), "Chinese lookup keeps the built-in text", key);
            } else {
                Require(text == key, "an unknown key comes back as it is", key);
            }
        }
    }
    if (!keys.isEmpty())
        list.textOf(keys.last());
    QFile::remove(path);
    return 0;
}
