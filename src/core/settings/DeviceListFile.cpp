/*
 * Turns a list of saved devices into JSON or CSV text and back. Both readers bring each device
 * into the same raw form and pass it through checkDevice and then DuplicateCheck, so the two
 * formats are held to the same rules and differ mainly in how they name the place of a fault. The
 * first fault ends the reading through refuse, which drops the entries gathered so far. Syntax,
 * header or top-level fields, and the device count are checked before any single device is looked
 * at. The file functions at the end add disk access and a size limit around the conversions.
 */
#include "settings/DeviceListFile.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");
// Longer than any host name; keeps a hostile file from making huge tiles.
constexpr int MaxAddressLength = 255;
// Counted in UTF-16 units, as QString::size() gives them, so a character outside the basic plane
// uses up two.
constexpr int MaxNameLength = 1024;
// Room for every device with the longest name and address, and quoting.
constexpr qint64 BytesPerDevice = 4 * (MaxNameLength + MaxAddressLength + 64);

// Covers the C0 range, DEL and the C1 range. cleanName and checkDevice both rest on this test and
// must go on sharing it: that is why a name cleaned by the writer is never refused by the reader
// for a control character.
bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

// Pads with zeros to four digits, so a tab reads U+0009. One UTF-16 unit is enough here, because
// the control characters reported with it all lie below U+00A0.
QString codePoint(QChar c)
{
    return QStringLiteral("U+") + QStringLiteral("%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
}

// A refused file: no entries, only what is wrong.
DeviceListReadResult refuse(const QString &error)
{
    DeviceListReadResult result;
    result.error = error;
    return result;
}

// One device's fields as read, before they are checked.
struct RawDevice
{
    QString name;
    QString mac; // empty: none
    QString address;
    bool remote = false;
};

// A fault in one field: which field and what is wrong.
struct FieldFault
{
    QString field;
    QString what;
    bool isFault() const { return !field.isEmpty(); }
};

// Writes to entry only after the last check, so a fault leaves the caller's values alone. A
// FieldFault with an empty field means no fault. The field names returned here must be ones that
// CsvColumns holds, because readCsv looks up the column letter by them; an unknown name would give
// index -1 and the letter '@'.
FieldFault checkDevice(const RawDevice &raw, DeviceListEntry *entry)
{
    // The length is taken before the trimming further down, so blanks around the name count
    // towards it.
    if (raw.name.size() > MaxNameLength)
        return {QStringLiteral("name"), QStringLiteral("longer than %1 characters").arg(MaxNameLength)};
    for (QChar c : raw.name) {
        if (isControl(c))
            return {QStringLiteral("name"), QStringLiteral("holds the control character %1").arg(codePoint(c))};
    }
    // Stays all zero when the text is empty, so a missing MAC and a written 00:00:00:00:00:00 are
    // treated alike from here on.
    Bytes6 mac{};
    if (!raw.mac.isEmpty() && !DeviceListFile::parseMac(raw.mac, &mac))
        return {QStringLiteral("mac"), QStringLiteral("not a MAC address")};
    if (raw.address.size() > MaxAddressLength)
        return {QStringLiteral("address"), QStringLiteral("longer than %1 characters").arg(MaxAddressLength)};
    // Unlike the name, the address is stored without trimming. A blank at either end has to be
    // refused, since it would also make a different duplicate key out of the same address.
    for (QChar c : raw.address) {
        if (c.isSpace() || isControl(c))
            return {QStringLiteral("address"), QStringLiteral("holds a blank or a control character")};
    }
    const bool hasMac = macIsSet(mac);
    // A remote device needs an address even when it has a MAC, while a local one needs at least
    // one of the two. A local device with only a MAC therefore passes, and its empty address
    // replaces the default one of DeviceListEntry.
    if (raw.address.isEmpty() && raw.remote)
        return {QStringLiteral("address"), QStringLiteral("empty for a remote device")};
    if (raw.address.isEmpty() && !hasMac)
        return {QStringLiteral("address"), QStringLiteral("empty for a device without a MAC")};
    entry->name = raw.name.trimmed();
    entry->ip = raw.address;
    entry->isRemote = raw.remote;
    // The all-zero MAC means "none", as in the settings file.
    entry->mac = hasMac ? mac : Bytes6{};
    entry->macRead = hasMac;
    return {};
}

// Same MAC, or same address where neither has a MAC: the file names one
// device twice.
class DuplicateCheck
{
public:
    // The earlier place that holds the same device, or an empty text.
    QString add(const DeviceListEntry &entry, const QString &place)
    {
        // The prefixes keep the two kinds of key apart. An entry with a MAC is compared by the MAC
        // alone, so two different MACs may share one address, and an entry without a MAC does not
        // clash with one that has a MAC at the same address. Addresses are compared as plain text,
        // letter case included.
        const QString key = entry.macRead ? QStringLiteral("mac:") + DeviceListFile::macText(entry.mac)
                                          : QStringLiteral("address:") + entry.ip;
        // An empty return value means the device is new, so place must not be empty.
        const auto it = m_seen.constFind(key);
        if (it != m_seen.constEnd())
            return *it;
        m_seen.insert(key, place);
        return {};
    }

private:
    QHash<QString, QString> m_seen;
};

QString duplicateText(const DeviceListEntry &entry, const QString &earlier)
{
    return entry.macRead ? QStringLiteral("%1 is also at %2").arg(DeviceListFile::macText(entry.mac), earlier)
                         : QStringLiteral("%1 is also at %2").arg(entry.ip, earlier);
}

QString tooMany(int count, int capacity)
{
    return QStringLiteral("%1 devices, more than the list holds (%2)").arg(count).arg(capacity);
}

QByteArray withoutBom(const QByteArray &content)
{
    return content.startsWith(Utf8Bom) ? content.mid(Utf8Bom.size()) : content;
}

// Line and column (both from 1, the column in characters) of the character
// the JSON parser stopped at: its offset is the one just past it.
QString lineColumn(const QByteArray &bytes, qsizetype offset)
{
    offset = qBound<qsizetype>(0, offset - 1, bytes.size());
    const QByteArray before = bytes.left(offset);
    const int line = int(before.count('\n')) + 1;
    // Without a line feed lastIndexOf gives -1, which makes the start 0, as the first line needs.
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    // The bytes are decoded before they are counted, so a letter of several UTF-8 bytes moves the
    // column by one and not by its byte count.
    const int column = int(QString::fromUtf8(before.mid(lineStart)).size()) + 1;
    return QStringLiteral("line %1:%2").arg(line).arg(column);
}

// A cell's spreadsheet column letter: A, B, C, D.
QString columnLetter(int index)
{
    // Holds for indexes 0 to 25 only; a 27th column would run past Z.
    return QString(QChar(u'A' + index));
}

// Used for the header check, for the column letter in fault texts and, in readJson, as the set of
// keys a device object may have. The order must agree with CsvHeader and with the fixed cell
// positions in readCsv.
const QStringList CsvColumns = {QStringLiteral("name"), QStringLiteral("mac"), QStringLiteral("address"),
                                QStringLiteral("remote")};

bool needsFormulaGuard(const QString &cell)
{
    if (cell.isEmpty())
        return false;
    const QChar c = cell.front();
    // The apostrophe belongs to the set so that taking one off on reading restores the text
    // exactly: -5 is written as '-5 and 'x as ''x, and both come back as they were.
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\'';
}

// One parsed CSV record: its cells and the line it starts on.
struct CsvRecord
{
    QStringList cells;
    int line = 0;
};

// RFC 4180 with LF or CRLF line ends; a quoted cell may span lines. Fills
// records or returns the fault with its line and character.
QString splitCsv(const QString &text, QList<CsvRecord> *records)
{
    // lineStart is the index of the current line's first character, so a column is the position
    // minus lineStart plus 1. The two must move on together at every line feed, also at those
    // inside quoted cells, or later faults are reported at the wrong place.
    int line = 1;
    int lineStart = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Line and start are arguments because an unclosed quote is reported where it opened, and by
    // then line and lineStart may have moved on.
    const auto at = [&](qsizetype pos, int atLine, int atLineStart) {
        return QStringLiteral("line %1, character %2").arg(atLine).arg(pos - atLineStart + 1);
    };
    while (i < n) {
        CsvRecord record;
        record.line = line;
        // A line with nothing on it is no record (a last line end, a gap).
        if (text.at(i) == u'\n' || (text.at(i) == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')) {
            i += text.at(i) == u'\r' ? 2 : 1;
            ++line;
            lineStart = int(i);
            continue;
        }
        // Each round reads one cell. A comma leads to another round even when the text ends right
        // after it, so the line "a," gives two cells, the second one empty.
        for (;;) {
            QString cell;
            if (i < n && text.at(i) == u'"') {
                const qsizetype open = i;
                const int openLine = line;
                const int openLineStart = lineStart;
                ++i;
                for (;;) {
                    if (i >= n)
                        return at(open, openLine, openLineStart) + QStringLiteral(": a quoted cell is not closed");
                    const QChar c = text.at(i);
                    if (c == u'"') {
                        // Two quotes in a row stand for one quote in the cell and do not close it.
                        // The pair has to be tested before the closing quote, or the cell would
                        // end at the first of the two.
                        if (i + 1 < n && text.at(i + 1) == u'"') {
                            cell += u'"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // The line feed stays part of the cell but still counts as a line. record.line
                    // is not touched, so a record keeps the line it began on.
                    if (c == u'\n') {
                        ++line;
                        lineStart = int(i) + 1;
                    }
                    cell += c;
                    ++i;
                }
                if (i < n && text.at(i) != u',' && text.at(i) != u'\n' && text.at(i) != u'\r')
                    return at(i, line, lineStart) + QStringLiteral(": text after the closing quote of a cell");
            } else {
                while (i < n && text.at(i) != u',' && text.at(i) != u'\n' && text.at(i) != u'\r') {
                    if (text.at(i) == u'"')
                        return at(i, line, lineStart) + QStringLiteral(": a quote inside a cell that is not quoted");
                    cell += text.at(i);
                    ++i;
                }
                if (i < n && text.at(i) == u'\r' && !(i + 1 < n && text.at(i + 1) == u'\n'))
                    return at(i, line, lineStart) + QStringLiteral(": a carriage return outside quotes");
            }
            record.cells << cell;
            if (i < n && text.at(i) == u',') {
                ++i;
                continue;
            }
            break;
        }
        // The record's line end.
        if (i < n)
            i += text.at(i) == u'\r' ? 2 : 1;
        ++line;
        lineStart = int(i);
        records->append(record);
    }
    return {};
}

} // namespace

// DuplicateCheck builds its keys from this text, so a MAC must have exactly one spelling here,
// upper case with colons, however the file wrote it.
QString DeviceListFile::macText(const Bytes6 &mac)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(mac.data()), int(mac.size())).toHex(':').toUpper());
}

bool DeviceListFile::parseMac(const QString &text, Bytes6 *mac)
{
    // Six pairs and five separators make 17 characters. With the length settled first, the fixed
    // positions used below are all within the text.
    if (text.size() != 17)
        return false;
    const QChar separator = text.at(2);
    if (separator != u':' && separator != u'-')
        return false;
    // Pair i starts at 3 * i and the separator before it is at 3 * i - 1, so pair 2 is at 6 and 7
    // with its separator at 5. On a false return the first bytes of mac may already be
    // overwritten, so the caller must not use it then.
    for (int i = 0; i < 6; ++i) {
        if (i > 0 && text.at(3 * i - 1) != separator)
            return false;
        const QString pair = text.mid(3 * i, 2);
        // toUInt ignores blanks around a number and gives 0 for text it can't convert, and its
        // success flag is not asked for here. Without this test a pair such as "zz" would be taken
        // as 00.
        for (QChar c : pair) {
            const char16_t u = c.unicode();
            if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
                return false;
        }
        (*mac)[i] = quint8(pair.toUInt(nullptr, 16));
    }
    return true;
}

QString DeviceListFile::cleanName(const QString &name)
{
    QString clean = name;
    // Replacing comes before trimming, so a line break at the end vanishes while one in the middle
    // stays as a blank: "a", line feed, "b", line feed becomes "a b".
    for (QChar &c : clean) {
        if (isControl(c))
            c = u' ';
    }
    return clean.trimmed();
}

QString DeviceListFile::csvCell(const QString &text)
{
    // The guard goes in before the quoting so that it lands inside the quotes, since readCsv
    // removes it only after splitCsv has taken the quotes off. The text =1,2 is written as "'=1,2"
    // with its quotes.
    QString cell = needsFormulaGuard(text) ? QLatin1Char('\'') + text : text;
    if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n') || cell.contains(u'\r')) {
        // The quotes inside are doubled before the outer pair is added; the other way round the
        // outer pair would be doubled too.
        cell.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        cell = QLatin1Char('"') + cell + QLatin1Char('"');
    }
    return cell;
}

QByteArray DeviceListFile::toJson(const QList<DeviceListEntry> &entries)
{
    QJsonArray devices;
    for (const DeviceListEntry &e : entries) {
        QJsonObject d;
        d.insert(QStringLiteral("name"), cleanName(e.name));
        // No MAC is written as null and not as an empty text, because readJson refuses an empty
        // text in this field.
        d.insert(QStringLiteral("mac"), e.macRead && macIsSet(e.mac) ? QJsonValue(macText(e.mac)) : QJsonValue());
        d.insert(QStringLiteral("address"), e.ip);
        d.insert(QStringLiteral("remote"), e.isRemote);
        devices.append(d);
    }
    // QJsonObject keeps its keys sorted, so the order of these calls does not decide the order in
    // the written text.
    QJsonObject doc;
    doc.insert(QStringLiteral("format"), QString::fromLatin1(FormatName));
    doc.insert(QStringLiteral("version"), Version);
    doc.insert(QStringLiteral("devices"), devices);
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

QByteArray DeviceListFile::toCsv(const QList<DeviceListEntry> &entries)
{
    QString out = QString::fromLatin1(CsvHeader) + QStringLiteral("\r\n");
    for (const DeviceListEntry &e : entries) {
        // CSV has no null, so here an empty cell stands for no MAC.
        const QString mac = e.macRead && macIsSet(e.mac) ? macText(e.mac) : QString();
        out += csvCell(cleanName(e.name)) + u',' + csvCell(mac) + u',' + csvCell(e.ip) + u','
               + (e.isRemote ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

QByteArray DeviceListFile::write(const QList<DeviceListEntry> &entries, DeviceListFormat format)
{
    return format == DeviceListFormat::Csv ? toCsv(entries) : toJson(entries);
}

// The file name wins over the content: a .csv file that holds JSON goes to the CSV reader and is
// refused there.
DeviceListFormat DeviceListFile::formatOf(const QString &fileName, const QByteArray &content)
{
    if (fileName.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        return DeviceListFormat::Json;
    if (fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return DeviceListFormat::Csv;
    // The byte-order mark has to go first, or its first byte would be taken for the deciding
    // character and a JSON text would count as CSV.
    for (char c : withoutBom(content)) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '{' ? DeviceListFormat::Json : DeviceListFormat::Csv;
    }
    // Reached when the content is empty or blank; readCsv then reports the missing header.
    return DeviceListFormat::Csv;
}

DeviceListReadResult DeviceListFile::read(const QByteArray &content, DeviceListFormat format, int capacity)
{
    return format == DeviceListFormat::Csv ? readCsv(content, capacity) : readJson(content, capacity);
}

DeviceListReadResult DeviceListFile::readJson(const QByteArray &content, int capacity)
{
    DeviceListReadResult result;
    const QByteArray bytes = withoutBom(content);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return refuse(lineColumn(bytes, parseError.offset) + QStringLiteral(": ") + parseError.errorString());
    if (!doc.isObject())
        return refuse(QStringLiteral("the document is not a JSON object"));
    const QJsonObject top = doc.object();
    const QJsonValue format = top.value(QStringLiteral("format"));
    if (format.isUndefined())
        return refuse(QStringLiteral("format: missing"));
    // toString gives an empty text for a value that is not a string, so a number or null is
    // refused by the same comparison.
    if (format.toString() != QLatin1String(FormatName))
        return refuse(QStringLiteral("format: not \"%1\"").arg(QLatin1String(FormatName)));
    const QJsonValue version = top.value(QStringLiteral("version"));
    if (version.isUndefined())
        return refuse(QStringLiteral("version: missing"));
    // JSON numbers are compared as doubles, so 1.0 passes as version 1 while 1.5 is refused and
    // not cut down to 1.
    if (!version.isDouble() || version.toDouble() != Version)
        return refuse(QStringLiteral("version: only %1 is known").arg(Version));
    // Comes after the version check, so a file of another version is refused for its version and
    // not for a field that is unknown here.
    for (auto it = top.begin(); it != top.end(); ++it) {
        if (it.key() != QLatin1String("format") && it.key() != QLatin1String("version")
            && it.key() != QLatin1String("devices"))
            return refuse(QStringLiteral("%1: unknown field").arg(it.key()));
    }
    const QJsonValue devicesValue = top.value(QStringLiteral("devices"));
    if (devicesValue.isUndefined())
        return refuse(QStringLiteral("devices: missing"));
    if (!devicesValue.isArray())
        return refuse(QStringLiteral("devices: not a list"));
    const QJsonArray devices = devicesValue.toArray();
    if (devices.size() > capacity)
        return refuse(QStringLiteral("devices: ") + tooMany(int(devices.size()), capacity));

    DuplicateCheck duplicates;
    for (int i = 0; i < devices.size(); ++i) {
        const QString place = QStringLiteral("devices[%1]").arg(i);
        if (!devices.at(i).isObject())
            return refuse(place + QStringLiteral(": not an object"));
        const QJsonObject d = devices.at(i).toObject();
        // Name, mac and remote may be left out, so a misspelt key would otherwise go unnoticed:
        // "nmae" would just leave the name empty.
        for (auto it = d.begin(); it != d.end(); ++it) {
            if (!CsvColumns.contains(it.key()))
                return refuse(QStringLiteral("%1.%2: unknown field").arg(place, it.key()));
        }
        RawDevice raw;
        const QJsonValue name = d.value(QStringLiteral("name"));
        if (!name.isUndefined() && !name.isString())
            return refuse(place + QStringLiteral(".name: not a text"));
        raw.name = name.toString();
        const QJsonValue mac = d.value(QStringLiteral("mac"));
        if (!mac.isUndefined() && !mac.isNull() && !mac.isString())
            return refuse(place + QStringLiteral(".mac: not a text or null"));
        // checkDevice takes an empty text to mean no MAC, so an empty text in the file must be
        // caught here. A missing value and null also become an empty text below, and for them that
        // meaning is right.
        if (mac.isString() && mac.toString().isEmpty())
            return refuse(place + QStringLiteral(".mac: empty (write null for none)"));
        raw.mac = mac.toString();
        const QJsonValue address = d.value(QStringLiteral("address"));
        if (address.isUndefined())
            return refuse(place + QStringLiteral(".address: missing"));
        if (!address.isString())
            return refuse(place + QStringLiteral(".address: not a text"));
        raw.address = address.toString();
        const QJsonValue remote = d.value(QStringLiteral("remote"));
        if (!remote.isUndefined() && !remote.isBool())
            return refuse(place + QStringLiteral(".remote: not true or false"));
        raw.remote = remote.toBool(false);
        DeviceListEntry entry;
        const FieldFault fault = checkDevice(raw, &entry);
        if (fault.isFault())
            return refuse(QStringLiteral("%1.%2: %3").arg(place, fault.field, fault.what));
        // Must follow checkDevice, because add needs the converted MAC and macRead. macRead also
        // decides below whether the fault is put down to the mac or the address field.
        const QString earlier = duplicates.add(entry, place);
        if (!earlier.isEmpty())
            return refuse(QStringLiteral("%1.%2: %3").arg(place, entry.macRead ? QStringLiteral("mac") : QStringLiteral("address"),
                                                          duplicateText(entry, earlier)));
        result.entries << entry;
    }
    return result;
}

DeviceListReadResult DeviceListFile::readCsv(const QByteArray &content, int capacity)
{
    DeviceListReadResult result;
    const QByteArray bytes = withoutBom(content);
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder's call returns a proxy that decodes only when it is converted, so text must be
    // declared as QString and not auto; otherwise hasError would be asked before any byte was
    // decoded.
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        // Bytes that can't be decoded come out as replacement characters, and the first of these
        // gives the line. If none is found the whole text is counted, which names the last line.
        const qsizetype bad = text.indexOf(QChar(QChar::ReplacementCharacter));
        const int line = int(text.left(bad < 0 ? text.size() : bad).count(u'\n')) + 1;
        return refuse(QStringLiteral("line %1: not UTF-8 text").arg(line));
    }
    QList<CsvRecord> records;
    const QString syntax = splitCsv(text, &records);
    if (!syntax.isEmpty())
        return refuse(syntax);
    if (records.isEmpty())
        return refuse(QStringLiteral("line 1: no header (%1)").arg(QLatin1String(CsvHeader)));
    const CsvRecord &header = records.first();
    // The comparison is exact in spelling, letter case, order and number. Quoted header cells
    // pass, since splitCsv has already removed their quotes.
    if (header.cells != CsvColumns)
        return refuse(QStringLiteral("line %1: the header is not %2").arg(header.line).arg(QLatin1String(CsvHeader)));
    // Record 0 is the header, so the first device too many is record capacity + 1. With a capacity
    // of 2 and three devices there are four records, and the line named is that of records.at(3).
    if (records.size() - 1 > capacity)
        return refuse(QStringLiteral("line %1: ").arg(records.at(capacity + 1).line)
                      + tooMany(int(records.size()) - 1, capacity));

    DuplicateCheck duplicates;
    for (qsizetype r = 1; r < records.size(); ++r) {
        const CsvRecord &record = records.at(r);
        // The starting line is kept with the record because it can't be worked out from r once a
        // cell spans lines or an empty line was passed over.
        const QString place = QStringLiteral("line %1").arg(record.line);
        if (record.cells.size() != CsvColumns.size())
            return refuse(QStringLiteral("%1: %2 cells, the header has %3")
                              .arg(place)
                              .arg(record.cells.size())
                              .arg(CsvColumns.size()));
        const auto cellPlace = [&place](const QString &field) {
            return QStringLiteral("%1, column %2 (%3)").arg(place, columnLetter(int(CsvColumns.indexOf(field))), field);
        };
        QStringList cells = record.cells;
        // Undoes the guard of csvCell before anything is checked. One apostrophe is removed from
        // every cell that starts with one, whoever wrote the file, so a name typed into the file
        // as 'x arrives as x.
        for (QString &cell : cells) {
            if (cell.startsWith(u'\''))
                cell.remove(0, 1);
        }
        RawDevice raw;
        raw.name = cells.at(0);
        raw.mac = cells.at(1);
        raw.address = cells.at(2);
        // Lower case lets TRUE and True pass as well. An empty cell counts as false, but blanks
        // are not trimmed, so a blank before "true" is refused.
        const QString remote = cells.at(3).toLower();
        if (remote == QLatin1String("true") || remote == QLatin1String("1"))
            raw.remote = true;
        else if (remote == QLatin1String("false") || remote == QLatin1String("0") || remote.isEmpty())
            raw.remote = false;
        else
            return refuse(cellPlace(QStringLiteral("remote")) + QStringLiteral(": not true or false"));
        DeviceListEntry entry;
        const FieldFault fault = checkDevice(raw, &entry);
        if (fault.isFault())
            return refuse(QStringLiteral("%1: %2").arg(cellPlace(fault.field), fault.what));
        const QString earlier = duplicates.add(entry, place);
        if (!earlier.isEmpty())
            return refuse(QStringLiteral("%1: %2").arg(cellPlace(entry.macRead ? QStringLiteral("mac") : QStringLiteral("address")),
                                                      duplicateText(entry, earlier)));
        result.entries << entry;
    }
    return result;
}

DeviceListReadResult DeviceListFile::readFile(const QString &path, int capacity)
{
    DeviceListReadResult result;
    QFile file(path);
    // Only a failed open sets unreadable; a file that is too large or has a fault in its content
    // leaves it false.
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        result.unreadable = true;
        return result;
    }
    // The extra device's worth leaves room for the text around the entries. At a capacity of 1000
    // the limit is 5372 * 1001 = 5377372 bytes.
    const qint64 limit = BytesPerDevice * (qint64(capacity) + 1);
    // Asks for one byte more than the limit: receiving it proves the file is too large without
    // loading the rest, and a file of exactly the limit still passes.
    const QByteArray content = file.read(limit + 1);
    if (content.size() > limit) {
        result.error = QStringLiteral("larger than a list of %1 devices can be").arg(capacity);
        return result;
    }
    return read(content, formatOf(path, content), capacity);
}

bool DeviceListFile::writeFile(const QString &path, const QList<DeviceListEntry> &entries, DeviceListFormat format,
                               QString *error)
{
    const QByteArray bytes = write(entries, format);
    QSaveFile file(path);
    // The steps run from left to right and stop at the first failure. QSaveFile writes to a
    // temporary file that replaces path only in commit(), so after a failed or short write the old
    // content stays. error is set only on failure and must not be null.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
