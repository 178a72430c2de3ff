#include "untIni.h"

#include "lang/KivoLang.h"
#include "protocol/ioframes.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>
#include <exception>

namespace {

bool SameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool ParseSectionLine(QStringView line, QString *name)
{
    const QStringView t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    *name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed().toString();
    return true;
}

// A line end read, shared: the three kinds need no copy of their own.
QByteArray LineEnd(QByteArrayView end)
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
bool ParseKeyLine(QStringView line, QStringView *key, QStringView *rest)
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

QString ValueOf(QStringView rest)
{
    // A value ends at a zero byte, as it does when written.
    if (const qsizetype zero = rest.indexOf(QChar(0)); zero >= 0)
        rest.truncate(zero);
    return rest.trimmed().toString();
}

QString OneLine(QString value)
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

bool ParseDigits(const QString &digits, int base, quint64 limit, quint64 *out)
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

bool IniStrToInt(const QString &text, int *value)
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
    if (!ParseDigits(s, base, limit, &v))
        return false;
    *value = negative ? int(-qint64(v)) : int(v);
    return true;
}

// --- TIniText ------------------------------------------------------------------

namespace {

QString Folded(const QString &name)
{
    return name.toCaseFolded();
}

} // namespace

TIniText TIniText::FromBytes(const QByteArray &bytes)
{
    TIniText t;
    QByteArrayView body(bytes);
    if (body.startsWith("\xEF\xBB\xBF")) {
        t.FByteOrderMark = true;
        body = body.sliced(3);
    }
    bool endSeen = false;
    for (const TRawLine &raw : SplitRawLines(body)) {
        TLine line;
        line.Raw = raw.Text.toByteArray();
        line.End = LineEnd(raw.End);
        // New lines end as the file's lines do, but never with a lone CR:
        // followed by a blank LF line it would read back as one CR LF.
        if (!endSeen && !line.End.isEmpty() && line.End != "\r") {
            t.FNewLineEnd = line.End;
            endSeen = true;
        }
        // Decided line by line, so a save that replaces the only line that
        // was not UTF-8 does not change what the others mean.
        bool utf8 = true;
        line.Text = DecodeTextLine(raw.Text, &utf8);
        if (!utf8)
            t.FEncoding = Encoding::Gb18030;
        line.Kept = true;
        t.AddLine(std::move(line));
    }
    return t;
}

void TIniText::AddLine(TLine line)
{
    QString name;
    if (ParseSectionLine(line.Text, &name)) {
        const QString key = Folded(name);
        if (!FIndex.contains(key)) // the first section of a name wins
            FIndex.insert(key, int(FBlocks.size()));
        TBlock block;
        block.HasHeader = true;
        FBlocks.append(std::move(block));
    } else if (FBlocks.isEmpty()) {
        FBlocks.append(TBlock());
    }
    FBlocks.last().Lines.append(std::move(line));
}

void TIniText::Reindex()
{
    // A written key that reads as a header starts a section of its own, as
    // it will when the file is read again.
    QList<TBlock> blocks;
    blocks.swap(FBlocks);
    FIndex.clear();
    for (TBlock &block : blocks) {
        for (TLine &line : block.Lines)
            AddLine(std::move(line));
    }
}

QByteArray TIniText::ToBytes() const
{
    QByteArray out;
    if (FByteOrderMark)
        out += "\xEF\xBB\xBF";
    for (int b = 0; b < FBlocks.size(); ++b) {
        const QList<TLine> &lines = FBlocks.at(b).Lines;
        for (int i = 0; i < lines.size(); ++i) {
            const TLine &line = lines.at(i);
            out += line.Kept ? line.Raw : Encode(line.Text);
            const bool last = b == FBlocks.size() - 1 && i == lines.size() - 1;
            // A last line without a line end keeps it that way unless changed.
            if (!line.End.isEmpty())
                out += line.End;
            else if (!last || !line.Kept)
                out += FNewLineEnd;
        }
    }
    return out;
}

QByteArray TIniText::Encode(const QString &text) const
{
    if (FEncoding == Encoding::Gb18030) {
        QStringEncoder gb("GB18030", QStringConverter::Flag::Stateless);
        const QByteArray bytes = gb.encode(text);
        // A line whose GB18030 bytes happen to be valid UTF-8 would read back
        // as other characters: such a line goes in UTF-8.
        const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
        if (ascii || !IsValidUtf8(bytes))
            return bytes;
    }
    return text.toUtf8();
}

int TIniText::FindBlock(const QString &Section) const
{
    return FIndex.value(Folded(Section), -1);
}

int TIniText::FindKey(const TBlock &block, const QString &Ident, QString *value) const
{
    QStringView key, rest;
    for (int i = block.HasHeader ? 1 : 0; i < block.Lines.size(); ++i) {
        if (ParseKeyLine(block.Lines.at(i).Text, &key, &rest) && SameName(key, Ident)) {
            if (value)
                *value = ValueOf(rest);
            return i;
        }
    }
    return -1;
}

QString TIniText::ReadString(const QString &Section, const QString &Ident, const QString &Default) const
{
    const int b = FindBlock(Section);
    QString value;
    return b >= 0 && FindKey(FBlocks.at(b), Ident, &value) >= 0 ? value : Default;
}

int TIniText::ReadInteger(const QString &Section, const QString &Ident, int Default) const
{
    const int b = FindBlock(Section);
    QString text;
    int value = 0;
    if (b >= 0 && FindKey(FBlocks.at(b), Ident, &text) >= 0 && IniStrToInt(text, &value))
        return value;
    return Default;
}

bool TIniText::ReadBool(const QString &Section, const QString &Ident, bool Default) const
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

bool TIniText::ValueExists(const QString &Section, const QString &Ident) const
{
    const int b = FindBlock(Section);
    return b >= 0 && FindKey(FBlocks.at(b), Ident, nullptr) >= 0;
}

bool TIniText::SectionExists(const QString &Section) const
{
    return FindBlock(Section) >= 0;
}

QStringList TIniText::ReadSection(const QString &Section) const
{
    QStringList keys;
    const int b = FindBlock(Section);
    if (b < 0)
        return keys;
    const TBlock &block = FBlocks.at(b);
    QStringView key, rest;
    for (int i = 1; i < block.Lines.size(); ++i) {
        if (ParseKeyLine(block.Lines.at(i).Text, &key, &rest))
            keys << key.toString();
    }
    return keys;
}

void TIniText::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    TLine line;
    line.Text = Ident + QLatin1Char('=') + OneLine(Value);
    QString name;
    const bool looksLikeHeader = ParseSectionLine(line.Text, &name);

    const int b = FindBlock(Section);
    if (b < 0) {
        TLine header;
        header.Text = QLatin1Char('[') + Section + QLatin1Char(']');
        AddLine(std::move(header));
        FBlocks.last().Lines.append(std::move(line));
    } else {
        TBlock &block = FBlocks[b];
        const int at = FindKey(block, Ident, nullptr);
        if (at >= 0) {
            TLine &old = block.Lines[at];
            // The same text keeps the bytes it was read with.
            if (old.Text != line.Text) {
                old.Text = line.Text;
                old.Kept = false;
            }
        } else {
            // After the section's last non-blank line, so blank separators stay put.
            int insert = 1;
            for (int i = block.Lines.size() - 1; i > 0; --i) {
                if (!block.Lines.at(i).Text.trimmed().isEmpty()) {
                    insert = i + 1;
                    break;
                }
            }
            block.Lines.insert(insert, std::move(line));
        }
    }
    if (looksLikeHeader)
        Reindex();
}

// --- TIniFile ------------------------------------------------------------------

namespace {

// Reads the whole file; a missing file is an empty one, an unreadable one fails.
bool LoadFile(const QString &fileName, TIniText *text, QByteArray *bytesRead = nullptr)
{
    QFile file(fileName);
    if (!file.exists()) {
        *text = TIniText();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    *text = TIniText::FromBytes(bytes);
    if (bytesRead)
        *bytesRead = bytes;
    return true;
}

bool SaveFile(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

TIniText TIniFile::Load() const
{
    TIniText text;
    if (!LoadFile(FFileName, &text))
        return TIniText();
    return text;
}

QString TIniFile::ReadString(const QString &Section, const QString &Ident, const QString &Default) const
{
    return Load().ReadString(Section, Ident, Default);
}

int TIniFile::ReadInteger(const QString &Section, const QString &Ident, int Default) const
{
    return Load().ReadInteger(Section, Ident, Default);
}

bool TIniFile::ReadBool(const QString &Section, const QString &Ident, bool Default) const
{
    return Load().ReadBool(Section, Ident, Default);
}

bool TIniFile::SectionExists(const QString &Section) const
{
    return Load().SectionExists(Section);
}

QStringList TIniFile::ReadSection(const QString &Section) const
{
    return Load().ReadSection(Section);
}

bool TIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    return WriteValues({TIniValue{Section, Ident, Value}});
}

bool TIniFile::WriteInteger(const QString &Section, const QString &Ident, int Value)
{
    return WriteString(Section, Ident, QString::number(Value));
}

bool TIniFile::WriteBool(const QString &Section, const QString &Ident, bool Value)
{
    return WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::WriteValues(const QList<TIniValue> &Values)
{
    // Callers sit in close handlers: no exception may leave here.
    try {
        TIniText text;
        QByteArray before;
        const bool existed = QFile::exists(FFileName);
        if (!LoadFile(FFileName, &text, &before))
            return false; // never replace a file we could not read
        for (const TIniValue &v : Values)
            text.WriteString(v.Section, v.Ident, v.Value);
        const QByteArray after = text.ToBytes();
        // Nothing changed: the file is left alone, also where it cannot be written.
        if (existed && after == before)
            return true;
        return SaveFile(FFileName, after);
    } catch (const std::exception &) {
        return false;
    }
}

// --- program settings --------------------------------------------------------

namespace {

const QString SystemSection = QStringLiteral("System");
const QString DevListSection = QStringLiteral("DevList");
const QString ZeroMACText = QStringLiteral("00 00 00 00 00 00");

} // namespace

TSystemSettings ReadSystemSettings(const TIniText &ini)
{
    const TSystemSettings defaults;
    TSystemSettings s;
    s.Language = ini.ReadBool(SystemSection, QStringLiteral("Language"), defaults.Language);
    s.WelcomScreen = ini.ReadBool(SystemSection, QStringLiteral("WelcomScreen"), defaults.WelcomScreen);
    s.GPIOPort = ini.ReadInteger(SystemSection, QStringLiteral("GPIOPort"), DefaultGPIOPort);
    s.DefaultUserName = ini.ReadString(SystemSection, QStringLiteral("DefaultUserName"), defaults.DefaultUserName);
    s.DefaultPassword = ini.ReadString(SystemSection, QStringLiteral("DefaultPassword"), defaults.DefaultPassword);
    return s;
}

bool WriteLanguage(TIniFile &ini, bool Language)
{
    return ini.WriteBool(SystemSection, QStringLiteral("Language"), Language);
}

bool WriteWelcomScreen(TIniFile &ini, bool WelcomScreen)
{
    return ini.WriteBool(SystemSection, QStringLiteral("WelcomScreen"), WelcomScreen);
}

bool WriteGPIOPort(TIniFile &ini, int GPIOPort)
{
    return ini.WriteInteger(SystemSection, QStringLiteral("GPIOPort"), GPIOPort);
}

TDevListData ReadDevList(const TIniText &ini)
{
    TDevListData data;
    const int stored = ini.ReadInteger(DevListSection, QStringLiteral("Count"), 0);
    int count = qMin(stored, MaxDevListCount);
    // A missing section gives an entry of defaults. A Count beyond anything
    // the tool writes is not trusted that far: only up to the last section
    // stored, so a mistyped or broken Count does not invent devices that the
    // next exit would save for good.
    if (stored > MaxDevListCount) {
        while (count > 0 && !ini.SectionExists(QString::number(count - 1)))
            --count;
    }
    if (stored > MaxDevListCount && ini.SectionExists(QString::number(MaxDevListCount)))
        data.DroppedBeyondLimit = stored - MaxDevListCount;
    for (int i = 0; i < count; ++i) {
        const QString section = QString::number(i);
        TDevListEntry entry;
        entry.IsRemote = ini.ReadBool(section, QStringLiteral("IsRemote"), false);
        entry.Name = ini.ReadString(section, QStringLiteral("Name"), QString());
        entry.IP = ini.ReadString(section, QStringLiteral("IP"), QStringLiteral("192.168.0.66"));
        const QString mac = ini.ReadString(section, QStringLiteral("MAC"), ZeroMACText);
        if (mac != ZeroMACText) {
            try {
                entry.MAC = StrToMAC(mac);
                entry.MACRead = true;
            } catch (const EConvertError &e) {
                data.Skipped << TDevListProblem{section, QString::fromUtf8(e.what())};
                continue;
            }
        }
        data.Entries << entry;
    }
    return data;
}

TDevListData ReadDevList(const TIniFile &ini)
{
    return ReadDevList(ini.Load());
}

bool WriteDevList(TIniFile &ini, const QList<TDevListEntry> &Entries)
{
    QList<TIniValue> values;
    values << TIniValue{DevListSection, QStringLiteral("Count"), QString::number(Entries.size())};
    for (int i = 0; i < Entries.size(); ++i) {
        const TDevListEntry &e = Entries.at(i);
        const QString section = QString::number(i);
        values << TIniValue{section, QStringLiteral("IsRemote"), e.IsRemote ? QStringLiteral("1") : QStringLiteral("0")}
               << TIniValue{section, QStringLiteral("IP"), e.IP}
               << TIniValue{section, QStringLiteral("Name"), e.Name}
               << TIniValue{section, QStringLiteral("MAC"), MACToStr(e.MAC)};
    }
    return ini.WriteValues(values);
}
