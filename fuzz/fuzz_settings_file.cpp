// The settings file as the program finds it: any bytes. Every read of the
// INI engine over them, the System keys and the device list; then the list
// is saved into a real file holding those bytes and read back.
//
// Properties: no crash, leak or undefined behaviour; the list read back is
// the list written; every value outside [DevList] and the device sections
// written is unchanged; every line the save does not change keeps its bytes
// (its line end too, but for the last line's); a UTF-8 file stays UTF-8, and
// in any other the lines written go in GB18030 where that reads back.

#include "FuzzSupport.h"

#include "lang/LanguageList.h"
#include "settings/IniFile.h"
#include "settings/ProgramIni.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace {

const QString ZeroMac = QStringLiteral("00 00 00 00 00 00");

const QStringList WrittenKeys{QStringLiteral("Count"), QStringLiteral("IsRemote"), QStringLiteral("IP"),
                              QStringLiteral("Name"), QStringLiteral("MAC")};

FUZZ_CHECK_CODE bool IsUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes); // decodes only when taken as a string
    return !utf8.hasError();
}

FUZZ_CHECK_CODE bool IsAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
}

// The name between "[" and "]" of a header line, as the engine takes it.
FUZZ_CHECK_CODE bool HeaderName(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    *name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return true;
}

// The key of a "key=value" line; empty for any other line.
FUZZ_CHECK_CODE QString KeyOf(const QString &line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
        return QString();
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : t.left(eq).trimmed();
}

FUZZ_CHECK_CODE bool IsWrittenKey(const QString &key)
{
    for (const QString &k : WrittenKeys) {
        if (QString::compare(k, key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Raw lines with their line ends (CR LF, CR or LF), as the engine splits them.
FUZZ_CHECK_CODE QList<QByteArray> RawLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\r' || bytes.at(i) == '\n') {
            if (bytes.at(i) == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
                ++i;
            lines << bytes.mid(start, i + 1 - start);
            start = i + 1;
        }
    }
    if (start < bytes.size())
        lines << bytes.mid(start);
    return lines;
}

FUZZ_CHECK_CODE QByteArray WithoutLineEnd(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

// A line as the engine reads it: UTF-8 when it is valid UTF-8, else
// GB18030, the code page of Chinese Windows editors.
FUZZ_CHECK_CODE QString DecodeLine(const QByteArray &line)
{
    const QByteArray bytes = WithoutLineEnd(line);
    if (IsUtf8(bytes))
        return QString::fromUtf8(bytes);
    // One converter for every line: opening one is dearer than a decode.
    static QStringDecoder gb("GB18030", QStringConverter::Flag::Stateless);
    return gb.decode(bytes);
}

FUZZ_CHECK_CODE QByteArray WithoutMark(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
}

// A file's lines as the engine reads them: split at the line ends first
// (after a UTF-8 mark), then each decoded on its own. Made once a file.
struct FileLines
{
    QList<QByteArray> raw; // with their line ends
    QStringList text;
};

FUZZ_CHECK_CODE FileLines SplitFile(const QByteArray &bytes)
{
    FileLines lines;
    lines.raw = RawLines(WithoutMark(bytes));
    for (const QByteArray &raw : lines.raw)
        lines.text << DecodeLine(raw);
    return lines;
}

// Every (section, key) value outside the device list, keyed in lower case.
FUZZ_CHECK_CODE QHash<QString, QString> OtherValues(const QStringList &lines, const IniText &ini, const QSet<QString> &deviceSections)
{
    QHash<QString, QString> values;
    QString name;
    for (const QString &line : lines) {
        if (!HeaderName(line, &name))
            continue;
        const QString section = name.toLower();
        if (deviceSections.contains(section))
            continue;
        for (const QString &key : ini.readSection(name))
            values.insert(section + QLatin1Char('\n') + key.toLower(), ini.readString(name, key, QStringLiteral("\x01missing")));
    }
    return values;
}

FUZZ_CHECK_CODE bool SameEntry(const DeviceListEntry &a, const DeviceListEntry &b)
{
    return a.isRemote == b.isRemote && a.ip == b.ip && a.name == b.name && a.mac == b.mac;
}

FUZZ_CHECK_CODE QString Describe(const DeviceListEntry &e)
{
    return QStringLiteral("remote %1 ip '%2' name '%3' mac %4")
        .arg(e.isRemote)
        .arg(e.ip, e.name, QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(e.mac.data()), 6).toHex()));
}

// A header, or a key the save writes.
FUZZ_CHECK_CODE bool IsWrittenLine(const QString &text)
{
    QString name;
    return HeaderName(text, &name) || IsWrittenKey(KeyOf(text));
}

// A file with a line that is not UTF-8 is in the local code page, and the
// lines the save writes go in it too: none of them is non-ASCII UTF-8 but
// one whose GB18030 bytes would read back as UTF-8, as other characters.
FUZZ_CHECK_CODE void CheckWrittenInGb18030(const FileLines &before, const FileLines &after)
{
    QSet<QByteArray> found;
    for (const QByteArray &line : before.raw)
        found.insert(WithoutLineEnd(line));
    static QStringEncoder gb("GB18030", QStringConverter::Flag::Stateless);
    for (const QByteArray &raw : after.raw) {
        const QByteArray line = WithoutLineEnd(raw);
        if (found.contains(line) || IsAscii(line) || !IsUtf8(line))
            continue;
        const QByteArray asGb = gb.encode(QString::fromUtf8(line));
        Require(!IsAscii(asGb) && IsUtf8(asGb), "a GB18030 file stays GB18030",
                QString::fromLatin1(line.left(200).toHex(' ')));
    }
}

// Lines the save does not change come out in order and byte for byte; what
// it adds or replaces are headers and keys of the device list only. A UTF-8
// mark stays in front and is no part of the first line: in a file holding
// only the mark, the first line written follows it.
FUZZ_CHECK_CODE void CheckLinesKept(const QByteArray &before, const QByteArray &after, const FileLines &beforeLines,
                                    const FileLines &afterLines)
{
    const QByteArray mark("\xEF\xBB\xBF");
    const bool marked = before.startsWith(mark);
    Require(after.startsWith(mark) == marked, "a UTF-8 mark is kept, and none is added");
    const QList<QByteArray> &old = beforeLines.raw;
    const QList<QByteArray> &now = afterLines.raw;
    qsizetype k = 0;
    for (qsizetype i = 0; i < old.size(); ++i) {
        const bool last = i == old.size() - 1;
        const QByteArray kept = last ? WithoutLineEnd(old.at(i)) : old.at(i);
        const QString oldKey = KeyOf(beforeLines.text.at(i));
        for (;; ++k) {
            Require(k < now.size(), "a line the save does not change keeps its bytes",
                    QStringLiteral("line %1 is gone: %2").arg(i + 1).arg(QString::fromLatin1(old.at(i).left(200).toHex(' '))));
            const QByteArray line = last ? WithoutLineEnd(now.at(k)) : now.at(k);
            if (line == kept)
                break;
            // A key the save writes is replaced in place.
            if (IsWrittenKey(oldKey) && QString::compare(KeyOf(afterLines.text.at(k)), oldKey, Qt::CaseInsensitive) == 0)
                break;
            Require(IsWrittenLine(afterLines.text.at(k)), "a line the save does not change keeps its bytes",
                    QStringLiteral("line %1: %2 became %3")
                        .arg(i + 1)
                        .arg(QString::fromLatin1(old.at(i).left(200).toHex(' ')),
                             QString::fromLatin1(now.at(k).left(200).toHex(' '))));
        }
        ++k;
    }
    for (; k < now.size(); ++k)
        Require(IsWrittenLine(afterLines.text.at(k)), "the save adds only device-list lines",
                QString::fromLatin1(now.at(k).left(200).toHex(' ')));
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
    const IniText ini = IniText::fromBytes(bytes);

    // Every read of every section and key found.
    const FileLines lines = SplitFile(bytes);
    QString name;
    for (const QString &line : lines.text) {
        if (!HeaderName(line, &name))
            continue;
        // A sequence cut short at a line end may decode otherwise here than
        // in the engine, so a name read here need not name a section there.
        ini.sectionExists(name);
        for (const QString &key : ini.readSection(name)) {
            Require(ini.valueExists(name, key), "a listed key exists", key);
            const QString value = ini.readString(name, key, QString());
            Require(value == value.trimmed(), "values are trimmed");
            int number = 0;
            const bool isNumber = iniStrToInt(value, &number);
            if (isNumber)
                Require(ini.readInteger(name, key, number ^ 1) == number, "an integer reads as its text says");
            ini.readBool(name, key, false);
        }
    }
    readSystemSettings(ini);
    const DeviceListData list = readDevList(ini);
    Require(list.entries.size() <= MaxDevListCount, "the list read keeps its limit");

    // A bad MAC skips its entry only, with a message; every other entry loads.
    const int stored = ini.readInteger(QStringLiteral("DevList"), QStringLiteral("Count"), 0);
    int count = qBound(0, stored, MaxDevListCount);
    // A Count beyond the limit reaches only as far as the sections stored.
    if (stored > MaxDevListCount) {
        while (count > 0 && !ini.sectionExists(QString::number(count - 1)))
            --count;
    }
    QList<int> loaded;
    for (int i = 0; i < count; ++i) {
        const QString mac = ini.readString(QString::number(i), QStringLiteral("MAC"), ZeroMac);
        try {
            if (mac != ZeroMac)
                strToMac(mac);
            loaded << i;
        } catch (const ConvertError &) {
        }
    }
    Require(list.entries.size() == loaded.size(), "every entry with a good MAC loads",
            QStringLiteral("%1 of %2 loaded").arg(list.entries.size()).arg(loaded.size()));
    Require(list.skipped.size() == count - loaded.size(), "a skipped entry comes with a message");
    for (const DeviceListProblem &p : list.skipped)
        Require(!p.reason.isEmpty() && !loaded.contains(p.section.toInt()) && p.section.toInt() < count,
                "a skipped entry names its own section and why", p.section);
    const bool storedBeyond = stored > MaxDevListCount && ini.sectionExists(QString::number(MaxDevListCount));
    Require(list.droppedBeyondLimit == (storedBeyond ? stored - MaxDevListCount : 0),
            "entries stored beyond the limit are counted");
    for (qsizetype k = 0; k < loaded.size(); ++k) {
        const QString section = QString::number(loaded.at(k));
        Require(list.entries.at(k).name == ini.readString(section, QStringLiteral("Name"), QString())
                    && list.entries.at(k).ip == ini.readString(section, QStringLiteral("IP"), QStringLiteral("192.168.0.66")),
                "an entry loads from its own section", section);
    }

    // Save the list into the file as found, then read it back.
    const QString path = ScratchFolder() + QStringLiteral("/program.ini");
    {
        QFile f(path);
        Require(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "scratch file opens");
        Require(f.write(bytes) == bytes.size(), "scratch file takes the bytes");
    }
    QSet<QString> deviceSections{QStringLiteral("devlist")};
    for (qsizetype i = 0; i < list.entries.size(); ++i)
        deviceSections.insert(QString::number(i));
    const QHash<QString, QString> othersBefore = OtherValues(lines.text, ini, deviceSections);

    IniFile file(path);
    Require(writeDevList(file, list.entries), "the list is saved");
    QByteArray after;
    {
        QFile f(path);
        Require(f.open(QIODevice::ReadOnly), "saved file opens");
        after = f.readAll();
    }
    const IniText back = IniText::fromBytes(after);
    const DeviceListData again = readDevList(back);
    Require(again.skipped.isEmpty() && again.droppedBeyondLimit == 0, "the saved list reads without error");
    Require(again.entries.size() == list.entries.size(), "the saved list has every entry",
            QStringLiteral("%1 written, %2 read").arg(list.entries.size()).arg(again.entries.size()));
    for (qsizetype i = 0; i < list.entries.size(); ++i)
        Require(SameEntry(list.entries.at(i), again.entries.at(i)), "an entry reads back as written",
                QStringLiteral("%1: %2 / %3").arg(i).arg(Describe(list.entries.at(i)), Describe(again.entries.at(i))));
    const FileLines afterLines = SplitFile(after);
    const QHash<QString, QString> othersAfter = OtherValues(afterLines.text, back, deviceSections);
    for (auto it = othersBefore.cbegin(); it != othersBefore.cend(); ++it)
        Require(othersAfter.value(it.key(), QStringLiteral("(gone)")) == it.value(), "values outside the device list are unchanged",
                QStringLiteral("%1: '%2' became '%3'").arg(QString(it.key()).replace(QLatin1Char('\n'), QLatin1Char('/')), it.value(),
                                                         othersAfter.value(it.key(), QStringLiteral("(gone)"))));
    Require(othersAfter.size() == othersBefore.size(), "the save adds no value outside the device list");

    if (IsUtf8(bytes))
        Require(IsUtf8(after), "a UTF-8 file stays UTF-8");
    else
        CheckWrittenInGb18030(lines, afterLines);
    CheckLinesKept(bytes, after, lines, afterLines);
    QFile::remove(path);
    return 0;
}
