/*
 * Moves the saved device list between program.ini and a file. Export reads the list and writes it
 * out or returns it as raw bytes for standard output. Import reads the file completely, merges it
 * with the saved list in memory and writes program.ini only when something changed and it is no
 * dry run. Both finish within start, with a result that carries JSON and text lines, or fail with
 * LocalError.
 */
#include "ListCommands.h"

#include "CtlContext.h"
#include "settings/DeviceListMerge.h"
#include "settings/ProgramIni.h"

#include <QDir>
#include <QJsonArray>

namespace {

QString formatName(DeviceListFormat format)
{
    return format == DeviceListFormat::Csv ? QStringLiteral("csv") : QStringLiteral("json");
}

// These names go into the JSON as well as the text lines, so scripts may depend on them.
QString outcomeName(DeviceListMerge::Outcome outcome)
{
    switch (outcome) {
    case DeviceListMerge::Outcome::Added:
        return QStringLiteral("added");
    case DeviceListMerge::Outcome::Updated:
        return QStringLiteral("updated");
    case DeviceListMerge::Outcome::Skipped:
        return QStringLiteral("skipped");
    case DeviceListMerge::Outcome::SkippedFull:
        return QStringLiteral("skipped_full");
    }
    return {};
}

// Printable on one line: what a file brings is shown, never obeyed.
QString oneLine(QString text)
{
    // Line feeds, escape characters and the like become "?", one for one, so a name from a file
    // cannot break the table or steer the terminal.
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'?';
    }
    return text;
}

} // namespace

ListExportCommand::ListExportCommand(CtlContext &context, const QString &file, std::optional<DeviceListFormat> format,
                                     QObject *parent)
    : Command(context, parent), m_file(file), m_format(format)
{
}

void ListExportCommand::start()
{
    const QList<DeviceListEntry> entries = readDevList(IniFile(context().settingsFile())).entries;
    const bool toStdout = m_file == QLatin1String("-");
    // A given format wins over the extension. Otherwise devices.CSV gives CSV, as case is ignored,
    // and any other name gives JSON, including "-" for standard output.
    const DeviceListFormat format = m_format.value_or(
        m_file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? DeviceListFormat::Csv : DeviceListFormat::Json);
    CommandResult result;
    result.json.insert(QStringLiteral("file"), m_file);
    result.json.insert(QStringLiteral("format"), formatName(format));
    result.json.insert(QStringLiteral("count"), int(entries.size()));
    if (toStdout) {
        // The same bytes serve both forms of output: raw for plain output and "content" inside the
        // JSON. No file named "-" is created.
        result.raw = DeviceListFile::write(entries, format);
        result.json.insert(QStringLiteral("content"), QString::fromUtf8(result.raw));
        finish(result);
        return;
    }
    QString error;
    if (!DeviceListFile::writeFile(m_file, entries, format, &error)) {
        fail(ExitCode::LocalError, text("lang_Cli_FileUnwritable").arg(m_file, error));
        return;
    }
    result.lines << text("lang_Cli_ListExported").arg(entries.size()).arg(m_file);
    finish(result);
}

ListImportCommand::ListImportCommand(CtlContext &context, const QString &file, bool dryRun, QObject *parent)
    : Command(context, parent), m_file(file), m_dryRun(dryRun)
{
}

void ListImportCommand::start()
{
    const DeviceListReadResult read = DeviceListFile::readFile(m_file);
    // Tested before ok, so that a file that cannot be opened or read gets its own message instead
    // of being called invalid.
    if (read.unreadable) {
        fail(ExitCode::LocalError, text("lang_Cli_FileUnreadable").arg(m_file, read.error));
        return;
    }
    if (!read.ok()) {
        fail(ExitCode::LocalError, text("lang_Cli_ListInvalid").arg(m_file, read.error));
        return;
    }
    IniFile ini(context().settingsFile());
    // The saved entries go in first and the file's second; the merge result is a new list, and
    // program.ini is still untouched at this point.
    const DeviceListMerge::Result merged = DeviceListMerge::merge(readDevList(ini).entries, read.entries);
    const bool changes = merged.added > 0 || merged.updated > 0;
    // The order of the conditions matters: a dry run or a merge without changes never reaches
    // writeDevList. A file whose entries are all skipped therefore leaves program.ini as it was.
    if (!m_dryRun && changes && !writeDevList(ini, merged.entries)) {
        fail(ExitCode::LocalError, text("lang_Cli_IniUnwritable").arg(ini.fileName()));
        return;
    }

    CommandResult result;
    QJsonArray devices;
    for (const DeviceListMerge::Change &c : merged.changes) {
        // importIndex counts in the file's entries, not in the merged list, so each line shows the
        // device as the file gave it.
        const DeviceListEntry &e = read.entries.at(c.importIndex);
        const QString mac = e.macRead ? DeviceListFile::macText(e.mac) : QString();
        // An entry without a MAC gives null in the JSON and "-" in the text line, so it cannot be
        // mistaken for a real address.
        devices.append(QJsonObject{{QStringLiteral("name"), e.name},
                                   {QStringLiteral("mac"), e.macRead ? QJsonValue(mac) : QJsonValue()},
                                   {QStringLiteral("address"), e.ip},
                                   {QStringLiteral("remote"), e.isRemote},
                                   {QStringLiteral("outcome"), outcomeName(c.outcome)}});
        // The first column holds the longest outcome, skipped_full, with its 12 characters.
        // Address and name are filled in by one arg call, so a "%4" within an address is not taken
        // for a placeholder. Only the text line is masked by oneLine; the JSON keeps the values as
        // read.
        result.lines << QStringLiteral("%1 %2 %3 %4")
                            .arg(outcomeName(c.outcome), -12)
                            .arg(mac.isEmpty() ? QStringLiteral("-") : mac, -17)
                            .arg(oneLine(e.ip), oneLine(e.name));
    }
    result.json.insert(QStringLiteral("file"), m_file);
    result.json.insert(QStringLiteral("settings"), ini.fileName());
    result.json.insert(QStringLiteral("dry_run"), m_dryRun);
    result.json.insert(QStringLiteral("added"), merged.added);
    result.json.insert(QStringLiteral("updated"), merged.updated);
    result.json.insert(QStringLiteral("skipped"), merged.skipped);
    result.json.insert(QStringLiteral("skipped_full"), merged.skippedFull);
    result.json.insert(QStringLiteral("devices"), devices);
    result.lines << text("lang_Cli_ListImported").arg(merged.added).arg(merged.updated).arg(merged.skipped);
    // Entries that found no room are reported on a line of their own, with the limit, because the
    // line above counts only the ordinary skips.
    if (merged.skippedFull > 0)
        result.lines << text("lang_Cli_ListFull").arg(merged.skippedFull).arg(MaxDevListCount);
    // A dry run shows the same counts and devices as a real import would, so this line has to say
    // that nothing was written.
    if (m_dryRun)
        result.lines << text("lang_Cli_ListDryRun");
    else
        result.lines << (changes ? text("lang_Cli_ListWritten") : text("lang_Cli_ListUnchanged")).arg(ini.fileName());
    finish(result);
}
