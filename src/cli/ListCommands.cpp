#include "ListCommands.h"

#include "CtlContext.h"
#include "settings/DeviceListMerge.h"

#include <QDir>
#include <QJsonArray>

namespace {

QString formatName(DeviceListFormat format)
{
    return format == DeviceListFormat::Csv ? QStringLiteral("csv") : QStringLiteral("json");
}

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
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'?';
    }
    return text;
}

} // namespace

ListExportCommand::ListExportCommand(CtlContext &context, const QString &file, std::optional<DeviceListFormat> format,
                                     QObject *parent)
    : Command(context, parent), FFile(file), FFormat(format)
{
}

void ListExportCommand::start()
{
    const QList<TDevListEntry> entries = ReadDevList(TIniFile(context().settingsFile())).Entries;
    const bool toStdout = FFile == QLatin1String("-");
    const DeviceListFormat format = FFormat.value_or(
        FFile.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? DeviceListFormat::Csv : DeviceListFormat::Json);
    CommandResult result;
    result.json.insert(QStringLiteral("file"), FFile);
    result.json.insert(QStringLiteral("format"), formatName(format));
    result.json.insert(QStringLiteral("count"), int(entries.size()));
    if (toStdout) {
        result.raw = DeviceListFile::Write(entries, format);
        result.json.insert(QStringLiteral("content"), QString::fromUtf8(result.raw));
        finish(result);
        return;
    }
    QString error;
    if (!DeviceListFile::WriteFile(FFile, entries, format, &error)) {
        fail(ExitCode::LocalError, text("lang_Cli_FileUnwritable").arg(FFile, error));
        return;
    }
    result.lines << text("lang_Cli_ListExported").arg(entries.size()).arg(FFile);
    finish(result);
}

ListImportCommand::ListImportCommand(CtlContext &context, const QString &file, bool dryRun, QObject *parent)
    : Command(context, parent), FFile(file), FDryRun(dryRun)
{
}

void ListImportCommand::start()
{
    const DeviceListReadResult read = DeviceListFile::ReadFile(FFile);
    if (read.Unreadable) {
        fail(ExitCode::LocalError, text("lang_Cli_FileUnreadable").arg(FFile, read.Error));
        return;
    }
    if (!read.Ok()) {
        fail(ExitCode::LocalError, text("lang_Cli_ListInvalid").arg(FFile, read.Error));
        return;
    }
    TIniFile ini(context().settingsFile());
    const DeviceListMerge::Result merged = DeviceListMerge::merge(ReadDevList(ini).Entries, read.Entries);
    const bool changes = merged.added > 0 || merged.updated > 0;
    if (!FDryRun && changes && !WriteDevList(ini, merged.entries)) {
        fail(ExitCode::LocalError, text("lang_Cli_IniUnwritable").arg(ini.FileName()));
        return;
    }

    CommandResult result;
    QJsonArray devices;
    for (const DeviceListMerge::Change &c : merged.changes) {
        const TDevListEntry &e = read.Entries.at(c.importIndex);
        const QString mac = e.MACRead ? DeviceListFile::MacText(e.MAC) : QString();
        devices.append(QJsonObject{{QStringLiteral("name"), e.Name},
                                   {QStringLiteral("mac"), e.MACRead ? QJsonValue(mac) : QJsonValue()},
                                   {QStringLiteral("address"), e.IP},
                                   {QStringLiteral("remote"), e.IsRemote},
                                   {QStringLiteral("outcome"), outcomeName(c.outcome)}});
        result.lines << QStringLiteral("%1 %2 %3 %4")
                            .arg(outcomeName(c.outcome), -12)
                            .arg(mac.isEmpty() ? QStringLiteral("-") : mac, -17)
                            .arg(oneLine(e.IP), oneLine(e.Name));
    }
    result.json.insert(QStringLiteral("file"), FFile);
    result.json.insert(QStringLiteral("settings"), ini.FileName());
    result.json.insert(QStringLiteral("dry_run"), FDryRun);
    result.json.insert(QStringLiteral("added"), merged.added);
    result.json.insert(QStringLiteral("updated"), merged.updated);
    result.json.insert(QStringLiteral("skipped"), merged.skipped);
    result.json.insert(QStringLiteral("skipped_full"), merged.skippedFull);
    result.json.insert(QStringLiteral("devices"), devices);
    result.lines << text("lang_Cli_ListImported").arg(merged.added).arg(merged.updated).arg(merged.skipped);
    if (merged.skippedFull > 0)
        result.lines << text("lang_Cli_ListFull").arg(merged.skippedFull).arg(MaxDevListCount);
    if (FDryRun)
        result.lines << text("lang_Cli_ListDryRun");
    else
        result.lines << (changes ? text("lang_Cli_ListWritten") : text("lang_Cli_ListUnchanged")).arg(ini.FileName());
    finish(result);
}
