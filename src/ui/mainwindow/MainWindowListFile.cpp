// The device menu's list file entries: the device list written to a JSON or
// CSV file, and such a file merged into the list. The engine's list takes
// the merge entry by entry (update for a match, add for a new device), so
// the tiles follow as they do for a search.

#include "mainwindow/MainWindow.h"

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
    return langText("lang_Hint_DevListFiles") + QStringLiteral(" (*.json *.csv);;JSON (*.json);;CSV (*.csv)");
}

// Where the dialogs start: beside the settings file.
QString startFolder(const ProgramSession &session)
{
    return session.settingsFile() ? QFileInfo(session.settingsFile()->fileName()).absolutePath() : QDir::homePath();
}

void applyEntry(DeviceRecord &r, const DeviceListEntry &e)
{
    r.remote = e.isRemote;
    r.name = e.name;
    r.address = e.ip;
    if (e.macRead)
        r.mac = e.mac;
}

} // namespace

void MainWindow::createListFileMenu()
{
    m_exportListAction = new QAction(m_deviceMenu);
    m_importListAction = new QAction(m_deviceMenu);
    m_exportListAction->setObjectName(QStringLiteral("mi_ExportDevList"));
    m_importListAction->setObjectName(QStringLiteral("mi_ImportDevList"));
    // After the web upgrade, before the separator and Exit.
    m_deviceMenu->insertAction(m_exitSeparator, m_exportListAction);
    m_deviceMenu->insertAction(m_exitSeparator, m_importListAction);
    connect(m_exportListAction, &QAction::triggered, this, &MainWindow::exportDevListClick);
    connect(m_importListAction, &QAction::triggered, this, &MainWindow::importDevListClick);
}

void MainWindow::retranslateListFileMenu()
{
    m_exportListAction->setText(langText("lang_Menu_ExportDevList"));
    m_importListAction->setText(langText("lang_Menu_ImportDevList"));
}

void MainWindow::exportDevListClick()
{
    Dialogs &dialogs = m_services.getDialogs();
    const QString path = dialogs.saveFileName(this, m_exportListAction->text().remove(u'&'),
                                              QDir(startFolder(m_session)).filePath(QStringLiteral("devices.json")), fileFilter());
    if (path.isEmpty())
        return;
    const DeviceListFormat format = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? DeviceListFormat::Csv
                                                                                            : DeviceListFormat::Json;
    const QList<DeviceListEntry> entries = devListEntries();
    QString error;
    if (!DeviceListFile::writeFile(path, entries, format, &error)) {
        dialogs.message(this, langText("lang_Hint_DevListExportFailed").arg(QDir::toNativeSeparators(path), error));
        return;
    }
    dialogs.message(this, langText("lang_Hint_DevListExported").arg(entries.size()).arg(QDir::toNativeSeparators(path)));
}

void MainWindow::importDevListClick()
{
    Dialogs &dialogs = m_services.getDialogs();
    const QString path =
        dialogs.openFileName(this, m_importListAction->text().remove(u'&'), startFolder(m_session), fileFilter());
    if (path.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(path);
    const DeviceListReadResult read = DeviceListFile::readFile(path, DeviceList::capacity());
    if (!read.ok()) {
        dialogs.message(this, langText("lang_Hint_DevListImportFailed").arg(shown, read.error));
        return;
    }
    const DeviceListMerge::Result merged =
        DeviceListMerge::merge(devListEntries(), read.entries, DeviceList::capacity());
    for (const DeviceListMerge::Change &change : merged.changes) {
        const DeviceListEntry &entry = merged.entries.at(change.listIndex < 0 ? 0 : change.listIndex);
        if (change.outcome == DeviceListMerge::Outcome::Updated) {
            m_devices->update(change.listIndex, [&entry](DeviceRecord &r) { applyEntry(r, entry); });
        } else if (change.outcome == DeviceListMerge::Outcome::Added) {
            DeviceRecord r = m_devices->newRecord();
            applyEntry(r, entry);
            m_devices->add(std::move(r));
        }
    }
    // Kept at once, not only at exit.
    if ((merged.added > 0 || merged.updated > 0) && !saveDevList())
        showSaveFailure();
    // One arg() for all: a % in the path must stay as it is.
    QString text = langText("lang_Hint_DevListImported")
                       .arg(shown, QString::number(merged.added), QString::number(merged.updated),
                            QString::number(merged.skipped));
    if (merged.skippedFull > 0)
        text += QLatin1Char('\n') + langText("lang_Hint_DevListImportFull").arg(merged.skippedFull).arg(DeviceList::capacity());
    dialogs.message(this, text);
}
