#include "untIni.h"

#include "lang/KivoLang.h"
#include "protocol/ioframes.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <exception>

namespace {

bool SameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool ParseSectionLine(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    *name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return true;
}

bool ParseKeyLine(const QString &line, QString *key, QString *value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = t.left(eq).trimmed();
    if (value)
        *value = t.mid(eq + 1).trimmed();
    return true;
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

TIniText TIniText::FromBytes(const QByteArray &bytes)
{
    TIniText t;
    t.FLines = SplitTextLines(DecodeTextFile(bytes));
    return t;
}

QByteArray TIniText::ToBytes() const
{
    QString text;
    for (const QString &line : FLines)
        text += line + QStringLiteral("\r\n");
    return text.toUtf8();
}

TIniText::TBlock TIniText::FindSection(const QString &Section) const
{
    if (!FHeadersValid) {
        FHeaders.clear();
        QString name;
        for (int i = 0; i < FLines.size(); ++i) {
            if (ParseSectionLine(FLines.at(i), &name))
                FHeaders.append(THeader{i, name});
        }
        FHeadersValid = true;
    }
    TBlock block;
    for (int k = 0; k < FHeaders.size(); ++k) {
        if (SameName(FHeaders.at(k).Name, Section)) {
            block.Header = FHeaders.at(k).Line;
            block.End = k + 1 < FHeaders.size() ? FHeaders.at(k + 1).Line : int(FLines.size());
            break;
        }
    }
    return block;
}

int TIniText::FindKey(const TBlock &block, const QString &Ident, QString *value) const
{
    if (block.Header < 0)
        return -1;
    QString key;
    for (int i = block.Header + 1; i < block.End; ++i) {
        if (ParseKeyLine(FLines.at(i), &key, value) && SameName(key, Ident))
            return i;
    }
    return -1;
}

QString TIniText::ReadString(const QString &Section, const QString &Ident, const QString &Default) const
{
    QString value;
    return FindKey(FindSection(Section), Ident, &value) >= 0 ? value : Default;
}

int TIniText::ReadInteger(const QString &Section, const QString &Ident, int Default) const
{
    QString text;
    int value = 0;
    if (FindKey(FindSection(Section), Ident, &text) >= 0 && IniStrToInt(text, &value))
        return value;
    return Default;
}

bool TIniText::ReadBool(const QString &Section, const QString &Ident, bool Default) const
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

bool TIniText::ValueExists(const QString &Section, const QString &Ident) const
{
    return FindKey(FindSection(Section), Ident, nullptr) >= 0;
}

bool TIniText::SectionExists(const QString &Section) const
{
    return FindSection(Section).Header >= 0;
}

QStringList TIniText::ReadSection(const QString &Section) const
{
    QStringList keys;
    const TBlock block = FindSection(Section);
    if (block.Header < 0)
        return keys;
    QString key;
    for (int i = block.Header + 1; i < block.End; ++i) {
        if (ParseKeyLine(FLines.at(i), &key, nullptr))
            keys << key;
    }
    return keys;
}

void TIniText::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    const QString line = Ident + QLatin1Char('=') + OneLine(Value);
    const TBlock block = FindSection(Section);
    // A key whose name looks like a header would become one.
    QString name;
    if (ParseSectionLine(line, &name))
        FHeadersValid = false;
    if (block.Header < 0) {
        FHeadersValid = false;
        FLines << QLatin1Char('[') + Section + QLatin1Char(']') << line;
        return;
    }
    const int at = FindKey(block, Ident, nullptr);
    if (at >= 0) {
        FLines[at] = line;
        return;
    }
    // After the section's last non-blank line, so blank separators stay put.
    int insert = block.Header + 1;
    for (int i = block.End - 1; i > block.Header; --i) {
        if (!FLines.at(i).trimmed().isEmpty()) {
            insert = i + 1;
            break;
        }
    }
    FLines.insert(insert, line);
    for (THeader &h : FHeaders) {
        if (h.Line >= insert)
            ++h.Line;
    }
}

// --- TIniFile ------------------------------------------------------------------

namespace {

// Reads the whole file; a missing file is an empty one, an unreadable one fails.
bool LoadFile(const QString &fileName, TIniText *text)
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
    return true;
}

bool SaveFile(const QString &fileName, const TIniText &text)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.ToBytes();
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
        if (!LoadFile(FFileName, &text))
            return false; // never replace a file we could not read
        for (const TIniValue &v : Values)
            text.WriteString(v.Section, v.Ident, v.Value);
        return SaveFile(FFileName, text);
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
    const int count = qMin(ini.ReadInteger(DevListSection, QStringLiteral("Count"), 0), MaxDevListCount);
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
                data.Entries << entry;
                data.Error = QString::fromUtf8(e.what());
                return data;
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
