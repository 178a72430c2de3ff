// The device menu's list file entries: the device list written to a JSON or
// CSV file, and such a file merged into the list. The engine's list takes
// the merge entry by entry (update for a match, add for a new device), so
// the tiles follow as they do for a search.

#include "mainwindow/MainWindow.h"

#include "session/ProgramSettings.h"
#include "session/ProgramTexts.h"
#include "settings/DeviceListFile.h"
#include "settings/DeviceListMerge.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

QString fileFilter()
{
    return LangText("lang_Hint_DevListFiles") + QStringLiteral(" (*.json *.csv);;JSON (*.json);;CSV (*.csv)");
}

// Where the dialogs start: beside the settings file.
QString startFolder()
{
    return SettingsIni ? QFileInfo(SettingsIni->FileName()).absolutePath() : QDir::homePath();
}

void applyEntry(DeviceRecord &r, const TDevListEntry &e)
{
    r.remote = e.IsRemote;
    r.name = e.Name;
    r.address = e.IP;
    if (e.MACRead)
        r.mac = e.MAC;
}

} // namespace

void MainWindow::CreateListFileMenu()
{
    mi_ExportDevList = new QAction(N3);
    mi_ImportDevList = new QAction(N3);
    mi_ExportDevList->setObjectName(QStringLiteral("mi_ExportDevList"));
    mi_ImportDevList->setObjectName(QStringLiteral("mi_ImportDevList"));
    // After the web upgrade, before the separator and Exit.
    N3->insertAction(N5, mi_ExportDevList);
    N3->insertAction(N5, mi_ImportDevList);
    connect(mi_ExportDevList, &QAction::triggered, this, &MainWindow::ExportDevListClick);
    connect(mi_ImportDevList, &QAction::triggered, this, &MainWindow::ImportDevListClick);
}

void MainWindow::RetranslateListFileMenu()
{
    mi_ExportDevList->setText(LangText("lang_Menu_ExportDevList"));
    mi_ImportDevList->setText(LangText("lang_Menu_ImportDevList"));
}

void MainWindow::ExportDevListClick()
{
    Dialogs &dialogs = FServices.GetDialogs();
    const QString path = dialogs.SaveFileName(this, mi_ExportDevList->text().remove(u'&'),
                                              QDir(startFolder()).filePath(QStringLiteral("devices.json")), fileFilter());
    if (path.isEmpty())
        return;
    const DeviceListFormat format = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? DeviceListFormat::Csv
                                                                                            : DeviceListFormat::Json;
    const QList<TDevListEntry> entries = DevListEntries();
    QString error;
    if (!DeviceListFile::WriteFile(path, entries, format, &error)) {
        dialogs.Message(this, LangText("lang_Hint_DevListExportFailed").arg(QDir::toNativeSeparators(path), error));
        return;
    }
    dialogs.Message(this, LangText("lang_Hint_DevListExported").arg(entries.size()).arg(QDir::toNativeSeparators(path)));
}

void MainWindow::ImportDevListClick()
{
    Dialogs &dialogs = FServices.GetDialogs();
    const QString path =
        dialogs.OpenFileName(this, mi_ImportDevList->text().remove(u'&'), startFolder(), fileFilter());
    if (path.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(path);
    const DeviceListReadResult read = DeviceListFile::ReadFile(path, DeviceList::capacity());
    if (!read.Ok()) {
        dialogs.Message(this, LangText("lang_Hint_DevListImportFailed").arg(shown, read.Error));
        return;
    }
    const DeviceListMerge::Result merged =
        DeviceListMerge::merge(DevListEntries(), read.Entries, DeviceList::capacity());
    for (const DeviceListMerge::Change &change : merged.changes) {
        const TDevListEntry &entry = merged.entries.at(change.listIndex < 0 ? 0 : change.listIndex);
        if (change.outcome == DeviceListMerge::Outcome::Updated) {
            Devices->update(change.listIndex, [&entry](DeviceRecord &r) { applyEntry(r, entry); });
        } else if (change.outcome == DeviceListMerge::Outcome::Added) {
            DeviceRecord r = Devices->newRecord();
            applyEntry(r, entry);
            Devices->add(std::move(r));
        }
    }
    // Kept at once, not only at exit.
    if ((merged.added > 0 || merged.updated > 0) && !SaveDevList())
        ShowSaveFailure();
    // One arg() for all: a % in the path must stay as it is.
    QString text = LangText("lang_Hint_DevListImported")
                       .arg(shown, QString::number(merged.added), QString::number(merged.updated),
                            QString::number(merged.skipped));
    if (merged.skippedFull > 0)
        text += QLatin1Char('\n') + LangText("lang_Hint_DevListImportFull").arg(merged.skippedFull).arg(DeviceList::capacity());
    dialogs.Message(this, text);
}
