#pragma once
// The language list: built-in rows (key, Chinese, English) and the rows of
// lang.txt, which override them. Lookups scan in insertion order and ignore
// letter case; the first hit wins, so duplicated keys resolve to their first row.
// Windows look texts up by the hundred with every device record, so each
// lookup's row is remembered until the rows change.

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class LanguageList
{
public:
    LanguageList() = default;
    ~LanguageList() = default;
    LanguageList(const LanguageList &) = delete;
    LanguageList &operator=(const LanguageList &) = delete;

    // Appends one built-in row; duplicates are kept.
    void addDefault(const QString &name, const QString &cn, const QString &en);
    // The built-in rows of another list instead of these (shared, not copied).
    void copyDefaults(const LanguageList &from);

    // Writes the file from the built-in rows when it does not exist, takes the
    // language from the locale, then reads the file. Never fails: whatever
    // cannot be written or read leaves the built-in rows to serve.
    void init(const QString &fileName);
    void init(const QString &fileName, const QString &localeName);
    // Reads the file's rows when it exists; never writes it and leaves the
    // language as it is (for tools that only read the program's folder).
    void initReadOnly(const QString &fileName);

    // Key or either text of any row -> that row's text in the current language.
    QString textOf(const QString &str) const;
    // Key -> text in the current language; an unknown key comes back as is.
    QString textOfKey(const QString &name) const;
    // Key -> Chinese / English text whatever the current language; unknown -> "".
    QString chineseText(const QString &name) const;
    QString englishText(const QString &name) const;

    // Rows read from the file (for inspection; lookups use them first).
    int fileRowCount() const { return int(m_nameLangList.size()); }

    const QStringList &defaultName() const { return m_defaultName; }
    const QStringList &defaultCn() const { return m_defaultCn; }
    const QStringList &defaultEn() const { return m_defaultEn; }
    // The current language: Chinese, or English.
    bool isChinese() const { return m_chinese; }
    void setChinese(bool chinese) { m_chinese = chinese; }

private:
    // Where a lookup ends: a row of the file, a built-in row, or nowhere.
    struct Found
    {
        enum Source : quint8 { None, File, Default } source = None;
        int index = -1;
    };
    // Keys, then Chinese, then English texts, of the file and then of the
    // built-in rows (textOf).
    Found findAnyText(const QString &str) const;
    // Keys only, of the file and then of the built-in rows.
    Found findName(const QString &name) const;
    QString text(const Found &found, bool chinese) const;
    QString textOrKey(const Found &found, const QString &key) const;
    void rowsChanged();

    bool writeLangFile(const QString &fileName) const;
    void readLangFile(const QString &fileName);

    bool m_chinese = false;
    QStringList m_defaultName;
    QStringList m_defaultCn;
    QStringList m_defaultEn;

    QStringList m_nameLangList;
    QStringList m_cnLangList;
    QStringList m_enLangList;
    // Lookups already made, by the exact text asked for. Bounded: a caller
    // that looks up texts from outside must not grow it without end.
    static constexpr qsizetype MaxRemembered = 4096;
    mutable QHash<QString, Found> m_anyTextFound;
    mutable QHash<QString, Found> m_nameFound;
};

// True exactly when the locale's abbreviated language name is "CHS":
// Chinese, simplified script, China.
bool isChineseLocale(const QString &localeName);

// One line of a text file's bytes: its text and its end (CR LF, CR or LF;
// empty for a last line without one), both views into the bytes split.
struct RawLine
{
    QByteArrayView text;
    QByteArrayView end;
};
// CR and LF never occur inside a character of UTF-8 or GB18030, so a file's
// bytes split into lines before they are decoded.
QList<RawLine> splitRawLines(QByteArrayView bytes);

bool isValidUtf8(QByteArrayView bytes);

// A line that is valid UTF-8 as UTF-8, any other as GB18030, the code page
// of Chinese Windows editors. Deciding line by line keeps a stray byte from
// turning every other line into other characters. utf8 tells which it was.
QString decodeTextLine(QByteArrayView line, bool *utf8 = nullptr);

// Decodes a text file's bytes line by line (decodeTextLine); a leading UTF-8
// byte-order mark is dropped and the line ends stay as they are.
QString decodeTextFile(const QByteArray &bytes);

// Splits at CR LF, CR or LF; a final line without a line end counts too.
QStringList splitTextLines(const QString &text);

inline constexpr char LangFileHeader[] =
    ";语言文件格式为: 名称|中文|英文，竖线分割，逗号与分号为注释，///为换行 空行自动忽略";
