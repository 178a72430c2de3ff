#pragma once
// The device list as a file of its own, for moving it between computers and
// into spreadsheets: JSON (every field the list keeps) or CSV (name, mac,
// address, remote). Reading is strict: a file with any fault is refused
// whole, with the place of the first fault, so that nothing half-read ever
// reaches the list. Everything read is data only: no text from a file ever
// becomes a path, a command or a query.
//
// Names are one line of text: the list keeps no control characters (the
// settings file turns line breaks into blanks and trims each value), so the
// writer turns control characters into blanks and trims, and the reader
// refuses a name that holds one. Addresses hold no blanks.

#include "settings/DeviceListEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>

enum class DeviceListFormat { Json, Csv };

struct DeviceListReadResult
{
    QList<DeviceListEntry> entries;
    // Empty when the file was read; else where and what the first fault is,
    // e.g. "devices[3].mac: not a MAC address" or
    // "line 4, column B (mac): not a MAC address".
    QString error;
    // The file itself could not be read (Error is the system's reason).
    bool unreadable = false;

    bool ok() const { return error.isEmpty(); }
};

class DeviceListFile
{
public:
    // Marks the JSON document as a device list of this tool.
    static constexpr char FormatName[] = "tarvex-device-list";
    static constexpr int Version = 1;
    // The CSV header, in this order.
    static constexpr char CsvHeader[] = "name,mac,address,remote";

    static QByteArray toJson(const QList<DeviceListEntry> &entries);
    // UTF-8 without byte-order mark, CRLF line ends, RFC 4180 quoting. A
    // cell that a spreadsheet would take for a formula (leading = + - @)
    // gets a leading ', as does one that starts with ' itself; the reader
    // removes one leading ' again.
    static QByteArray toCsv(const QList<DeviceListEntry> &entries);
    static QByteArray write(const QList<DeviceListEntry> &entries, DeviceListFormat format);

    // .json or .csv (any letter case) decides; otherwise JSON when the
    // first character that is not blank is '{', else CSV.
    static DeviceListFormat formatOf(const QString &fileName, const QByteArray &content);

    // At most capacity devices; a byte-order mark is accepted.
    static DeviceListReadResult read(const QByteArray &content, DeviceListFormat format,
                                     int capacity = MaxDevListCount);
    static DeviceListReadResult readJson(const QByteArray &content, int capacity = MaxDevListCount);
    static DeviceListReadResult readCsv(const QByteArray &content, int capacity = MaxDevListCount);

    // The file at path, its format by formatOf. A file larger than any
    // list of capacity devices can be is refused unread.
    static DeviceListReadResult readFile(const QString &path, int capacity = MaxDevListCount);
    // Replaces path whole (or leaves it as it was); false with the reason.
    static bool writeFile(const QString &path, const QList<DeviceListEntry> &entries, DeviceListFormat format,
                          QString *error);

    // The MAC as the file writes it: D8:B0:4C:00:00:01.
    static QString macText(const Bytes6 &mac);
    // Six pairs of hexadecimal digits separated by ':' or '-' (the same one
    // throughout); false otherwise.
    static bool parseMac(const QString &text, Bytes6 *mac);
    // One CSV cell as written, quoted when needed.
    static QString csvCell(const QString &text);
    // A name as the list keeps it: control characters become blanks, trimmed.
    static QString cleanName(const QString &name);
};
