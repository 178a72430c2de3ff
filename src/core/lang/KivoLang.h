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

class TKivoLangList
{
public:
    TKivoLangList() = default;
    ~TKivoLangList() = default;
    TKivoLangList(const TKivoLangList &) = delete;
    TKivoLangList &operator=(const TKivoLangList &) = delete;

    // Appends one built-in row; duplicates are kept.
    void AddDefault(const QString &Name, const QString &CN, const QString &EN);
    // The built-in rows of another list instead of these (shared, not copied).
    void CopyDefaults(const TKivoLangList &From);

    // Writes the file from the built-in rows when it does not exist, takes the
    // language from the locale, then reads the file. Never fails: whatever
    // cannot be written or read leaves the built-in rows to serve.
    void Init(const QString &FileName);
    void Init(const QString &FileName, const QString &LocaleName);
    // Reads the file's rows when it exists; never writes it and leaves the
    // language as it is (for tools that only read the program's folder).
    void ReadOnly(const QString &FileName);

    // Key or either text of any row -> that row's text in the current language.
    QString AllLangFun(const QString &Str) const;
    // Key -> text in the current language; an unknown key comes back as is.
    QString NameLangFun(const QString &Name) const;
    // Key -> Chinese / English text whatever the current language; unknown -> "".
    QString CNLangFun(const QString &Name) const;
    QString ENLangFun(const QString &Name) const;

    // Rows read from the file (for inspection; lookups use them first).
    int FileRowCount() const { return int(FNameLangList.size()); }

    const QStringList &DefaultName() const { return FDefaultName; }
    const QStringList &DefaultCN() const { return FDefaultCN; }
    const QStringList &DefaultEN() const { return FDefaultEN; }
    bool LangBool = false; // true = Chinese, false = English

private:
    // Where a lookup ends: a row of the file, a built-in row, or nowhere.
    struct Found
    {
        enum Source : quint8 { None, File, Default } source = None;
        int index = -1;
    };
    // Keys, then Chinese, then English texts, of the file and then of the
    // built-in rows (AllLangFun).
    Found findAnyText(const QString &Str) const;
    // Keys only, of the file and then of the built-in rows.
    Found findName(const QString &Name) const;
    QString Text(const Found &found, bool Chinese) const;
    QString TextOrKey(const Found &found, const QString &Key) const;
    void RowsChanged();

    bool WriteLangFile(const QString &FileName) const;
    void ReadLangFile(const QString &FileName);

    QStringList FDefaultName;
    QStringList FDefaultCN;
    QStringList FDefaultEN;

    QStringList FNameLangList;
    QStringList FCNLangList;
    QStringList FENLangList;
    // Lookups already made, by the exact text asked for. Bounded: a caller
    // that looks up texts from outside must not grow it without end.
    static constexpr qsizetype MaxRemembered = 4096;
    mutable QHash<QString, Found> FAnyTextFound;
    mutable QHash<QString, Found> FNameFound;
};

// True exactly when the locale's abbreviated language name is "CHS":
// Chinese, simplified script, China.
bool IsChineseLocale(const QString &LocaleName);

// One line of a text file's bytes: its text and its end (CR LF, CR or LF;
// empty for a last line without one), both views into the bytes split.
struct TRawLine
{
    QByteArrayView Text;
    QByteArrayView End;
};
// CR and LF never occur inside a character of UTF-8 or GB18030, so a file's
// bytes split into lines before they are decoded.
QList<TRawLine> SplitRawLines(QByteArrayView bytes);

bool IsValidUtf8(QByteArrayView bytes);

// A line that is valid UTF-8 as UTF-8, any other as GB18030, the code page
// of Chinese Windows editors. Deciding line by line keeps a stray byte from
// turning every other line into other characters. utf8 tells which it was.
QString DecodeTextLine(QByteArrayView line, bool *utf8 = nullptr);

// Decodes a text file's bytes line by line (DecodeTextLine); a leading UTF-8
// byte-order mark is dropped and the line ends stay as they are.
QString DecodeTextFile(const QByteArray &bytes);

// Splits at CR LF, CR or LF; a final line without a line end counts too.
QStringList SplitTextLines(const QString &text);

inline constexpr char LangFileHeader[] =
    ";语言文件格式为: 名称|中文|英文，竖线分割，逗号与分号为注释，///为换行 空行自动忽略";
