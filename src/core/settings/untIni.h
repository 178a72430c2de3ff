#pragma once
// The settings file: a small INI engine that reads or rewrites the file on
// every call (two running instances see each other's writes), and the
// program's settings kept in it: language, welcome screen, I/O port,
// default credentials and the saved device list.

#include "protocol/untChangeFormat.h"
#include "protocol/ioframes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One key to write.
struct TIniValue
{
    QString Section;
    QString Ident;
    QString Value;
};

// One parsed copy of a settings file. Section and key names match without
// regard to letter case; values are trimmed; the first section and the first
// key of a name win. Lines it does not understand are kept as they are.
// Lines are UTF-8, or GB18030 where they are not valid UTF-8. The file goes
// back in the encoding it came in (UTF-8, with its byte-order mark if it had
// one, or GB18030 once any line was), and every line that was not changed
// goes back byte for byte with its own line end. A value ends at a zero byte.
class TIniText
{
public:
    enum class Encoding { Utf8, Gb18030 };

    static TIniText FromBytes(const QByteArray &bytes);
    QByteArray ToBytes() const;

    QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const;
    int ReadInteger(const QString &Section, const QString &Ident, int Default) const;
    bool ReadBool(const QString &Section, const QString &Ident, bool Default) const;
    bool ValueExists(const QString &Section, const QString &Ident) const;
    bool SectionExists(const QString &Section) const;
    QStringList ReadSection(const QString &Section) const; // key names, file order

    // Replaces the key's line in place, or appends the key at the end of its
    // section, or appends the section at the end. Line breaks inside Value
    // become blanks so that a value never turns into lines of its own.
    void WriteString(const QString &Section, const QString &Ident, const QString &Value);

private:
    struct TLine
    {
        QString Text;
        QByteArray Raw; // the bytes read, without the line end
        QByteArray End; // the line end read; empty for a last line without one
        bool Kept = false; // Raw still holds what Text says
    };
    // Lines from one header to the next; the first block of the file has no
    // header (Lines[0] is the header in all others).
    struct TBlock
    {
        bool HasHeader = false;
        QList<TLine> Lines;
    };

    void AddLine(TLine line);
    void Reindex();
    int FindBlock(const QString &Section) const;
    int FindKey(const TBlock &block, const QString &Ident, QString *value) const;
    QByteArray Encode(const QString &text) const;

    QList<TBlock> FBlocks;
    // Case-folded section name -> first block of that name: a long device
    // list is read and written without scanning the file for each key.
    QHash<QString, int> FIndex;
    Encoding FEncoding = Encoding::Utf8;
    bool FByteOrderMark = false;
    QByteArray FNewLineEnd = "\r\n"; // the file's own first line end, for new lines
};

class TIniFile
{
public:
    explicit TIniFile(const QString &FileName) : FFileName(FileName) {}
    const QString &FileName() const { return FFileName; }

    // Reads the file as it is now; a missing or unreadable file reads empty.
    TIniText Load() const;

    QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const;
    int ReadInteger(const QString &Section, const QString &Ident, int Default) const;
    bool ReadBool(const QString &Section, const QString &Ident, bool Default) const;
    bool SectionExists(const QString &Section) const;
    QStringList ReadSection(const QString &Section) const;

    // Each write reads the file, changes it and replaces it whole; false when
    // the file could not be read back or written. The old file stays intact
    // on failure.
    bool WriteString(const QString &Section, const QString &Ident, const QString &Value);
    bool WriteInteger(const QString &Section, const QString &Ident, int Value);
    bool WriteBool(const QString &Section, const QString &Ident, bool Value);
    // Several keys, applied in order, in one rewrite: all of them or none.
    bool WriteValues(const QList<TIniValue> &Values);

private:
    QString FFileName;
};

// Integer text of the settings file: decimal with optional sign, or
// hexadecimal after "0x" or "$"; the value must fit 32 bits signed.
bool IniStrToInt(const QString &text, int *value);

// --- program settings --------------------------------------------------------

inline constexpr char SettingsFileName[] = "program.ini";

// The keys of section System.
struct TSystemSettings
{
    bool Language = true;        // true: Chinese
    bool WelcomScreen = true;
    int GPIOPort = DefaultGPIOPort;
    // Credentials of the search's parameter reads and of new tiles.
    QString DefaultUserName = QStringLiteral("admin");
    QString DefaultPassword = QStringLiteral("tesvo");
};
// The System keys of a settings text; missing keys keep their defaults.
TSystemSettings ReadSystemSettings(const TIniText &ini);
bool WriteLanguage(TIniFile &ini, bool Language);
bool WriteWelcomScreen(TIniFile &ini, bool WelcomScreen);
bool WriteGPIOPort(TIniFile &ini, int GPIOPort);

// One saved device tile.
struct TDevListEntry
{
    bool IsRemote = false;
    QString IP = QStringLiteral("192.168.0.66");
    QString Name;
    TBuf6 MAC{};
    // The stored text was not the all-zero text and was converted: only then
    // does the tile take the MAC (a zero MAC keeps the tile's own caption).
    bool MACRead = false;
};

// An entry of the saved list that could not be loaded, and why.
struct TDevListProblem
{
    QString Section;
    QString Reason;
};

struct TDevListData
{
    QList<TDevListEntry> Entries;
    // Entries left out (a bad MAC); every other entry is still loaded.
    QList<TDevListProblem> Skipped;
    // Count as stored, when more than the list may hold.
    int DroppedBeyondLimit = 0;
};

// Entries beyond this are not read and not listed: a mistyped Count must not
// stall the start, and the LAN must not grow the list without end.
constexpr int MaxDevListCount = 1000;

TDevListData ReadDevList(const TIniText &ini);
TDevListData ReadDevList(const TIniFile &ini);
bool WriteDevList(TIniFile &ini, const QList<TDevListEntry> &Entries);
