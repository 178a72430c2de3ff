#pragma once
// One settings file's text as the INI engine reads and rewrites it.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One parsed copy of a settings file. Section and key names match without
// regard to letter case; values are trimmed; the first section and the first
// key of a name win. Lines it does not understand are kept as they are.
// Lines are UTF-8, or GB18030 where they are not valid UTF-8. The file goes
// back in the encoding it came in (UTF-8, with its byte-order mark if it had
// one, or GB18030 once any line was), and every line that was not changed
// goes back byte for byte with its own line end. A value ends at a zero byte.
class IniText
{
public:
    enum class Encoding { Utf8, Gb18030 };

    static IniText fromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;

    QString readString(const QString &section, const QString &ident, const QString &defaultValue) const;
    int readInteger(const QString &section, const QString &ident, int defaultValue) const;
    bool readBool(const QString &section, const QString &ident, bool defaultValue) const;
    bool valueExists(const QString &section, const QString &ident) const;
    bool sectionExists(const QString &section) const;
    QStringList readSection(const QString &section) const; // key names, file order

    // Replaces the key's line in place, or appends the key at the end of its
    // section, or appends the section at the end. Line breaks inside Value
    // become blanks so that a value never turns into lines of its own.
    void writeString(const QString &section, const QString &ident, const QString &value);

private:
    struct Line
    {
        QString text;
        QByteArray raw; // the bytes read, without the line end
        QByteArray end; // the line end read; empty for a last line without one
        bool kept = false; // Raw still holds what Text says
    };
    // Lines from one header to the next; the first block of the file has no
    // header (Lines[0] is the header in all others).
    struct Block
    {
        bool hasHeader = false;
        QList<Line> lines;
    };

    void addLine(Line line);
    void reindex();
    int findBlock(const QString &section) const;
    int findKey(const Block &block, const QString &ident, QString *value) const;
    QByteArray encode(const QString &text) const;

    QList<Block> m_blocks;
    // Case-folded section name -> first block of that name: a long device
    // list is read and written without scanning the file for each key.
    QHash<QString, int> m_index;
    Encoding m_encoding = Encoding::Utf8;
    bool m_byteOrderMark = false;
    QByteArray m_newLineEnd = "\r\n"; // the file's own first line end, for new lines
};

// Integer text of the settings file: decimal with optional sign, or
// hexadecimal after "0x" or "$"; the value must fit 32 bits signed.
bool iniStrToInt(const QString &text, int *value);
