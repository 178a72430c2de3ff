/*
 * Writes the device list to a file the user picks and merges such a file back into the list.
 * Export takes the list's current entries and hands them to DeviceListFile. Import reads a file,
 * lets DeviceListMerge compare it with the current entries, and then replays the resulting changes
 * on the live DeviceList one by one. Both ways end with a message box, while a cancelled file
 * dialog ends them silently. listImported goes out before the import's result is shown, so a
 * directly connected slot has run by then.
 */
#include "mainwindow/DeviceListFileActions.h"

#include "DeviceList.h"
#include "platform/Dialogs.h"
#include "session/ProgramSession.h"
#include "session/ProgramTexts.h"
#include "settings/DeviceListFile.h"
#include "settings/DeviceListMerge.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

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

// Serves updates and additions alike. What the entry does not carry stays as the record had it,
// and an entry whose MAC was not read leaves the record's own MAC in place instead of wiping it.
void applyEntry(DeviceRecord &r, const DeviceListEntry &e)
{
    r.remote = e.isRemote;
    r.name = e.name;
    r.address = e.ip;
    if (e.macRead)
        r.mac = e.mac;
}

} // namespace

DeviceListFileActions::DeviceListFileActions(ProgramSession &session, Dialogs &dialogs, DeviceList &devices,
                                             QWidget *dialogParent)
    : QObject(dialogParent),
      m_session(session),
      m_dialogs(dialogs),
      m_devices(devices),
      m_dialogParent(dialogParent),
      m_exportAction(new QAction(this)),
      m_importAction(new QAction(this))
{
    m_exportAction->setObjectName(QStringLiteral("mi_ExportDevList"));
    m_importAction->setObjectName(QStringLiteral("mi_ImportDevList"));
    connect(m_exportAction, &QAction::triggered, this, &DeviceListFileActions::exportDeviceList);
    connect(m_importAction, &QAction::triggered, this, &DeviceListFileActions::importDeviceList);
}

void DeviceListFileActions::retranslate()
{
    m_exportAction->setText(langText("lang_Menu_ExportDevList"));
    m_importAction->setText(langText("lang_Menu_ImportDevList"));
}

void DeviceListFileActions::exportDeviceList()
{
    QWidget *parent = m_dialogParent->window();
    // text() returns a copy, so removing the mnemonic's & for the dialog title leaves the menu
    // entry as it is.
    const QString path = m_dialogs.saveFileName(parent, m_exportAction->text().remove(u'&'),
                                                QDir(startFolder(m_session)).filePath(QStringLiteral("devices.json")),
                                                fileFilter());
    if (path.isEmpty())
        return;
    // The file name's ending alone decides, not the filter chosen in the dialog: "list.CSV" is
    // written as CSV, "list.txt" or a name without an ending as JSON.
    const DeviceListFormat format = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? DeviceListFormat::Csv
                                                                                            : DeviceListFormat::Json;
    const QList<DeviceListEntry> entries = m_devices.toEntries();
    QString error;
    if (!DeviceListFile::writeFile(path, entries, format, &error)) {
        m_dialogs.message(parent, langText("lang_Hint_DevListExportFailed").arg(QDir::toNativeSeparators(path), error));
        return;
    }
    // The count goes in first and the path last, so a % in the path is not taken for a place
    // marker by a later arg().
    m_dialogs.message(parent,
                      langText("lang_Hint_DevListExported").arg(entries.size()).arg(QDir::toNativeSeparators(path)));
}

void DeviceListFileActions::importDeviceList()
{
    QWidget *parent = m_dialogParent->window();
    const QString path =
        m_dialogs.openFileName(parent, m_importAction->text().remove(u'&'), startFolder(m_session), fileFilter());
    if (path.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(path);
    const DeviceListReadResult read = DeviceListFile::readFile(path, DeviceList::capacity());
    if (!read.ok()) {
        m_dialogs.message(parent, langText("lang_Hint_DevListImportFailed").arg(shown, read.error));
        return;
    }
    const DeviceListMerge::Result merged =
        DeviceListMerge::merge(m_devices.toEntries(), read.entries, DeviceList::capacity());
    for (const DeviceListMerge::Change &change : merged.changes) {
        const DeviceListEntry &entry = merged.entries.at(change.listIndex < 0 ? 0 : change.listIndex);
        if (change.outcome == DeviceListMerge::Outcome::Updated) {
            // The same index addresses the merged entries and the live list, so the two have to
            // stay in step: the changes are replayed in the order the merge gives them, with no
            // other insertion or removal in between.
            m_devices.update(change.listIndex, [&entry](DeviceRecord &r) { applyEntry(r, entry); });
        } else if (change.outcome == DeviceListMerge::Outcome::Added) {
            // The file holds only part of a record, so newRecord() supplies the rest before the
            // entry is laid over it.
            DeviceRecord r = m_devices.newRecord();
            applyEntry(r, entry);
            m_devices.add(std::move(r));
        }
    }
    // An import that only skipped entries changed nothing, so no save is asked for.
    if (merged.added > 0 || merged.updated > 0)
        emit listImported();
    // One arg() for all: a % in the path must stay as it is.
    QString text = langText("lang_Hint_DevListImported")
                       .arg(shown, QString::number(merged.added), QString::number(merged.updated),
                            QString::number(merged.skipped));
    // The second line appears only when at least one entry found no room, and it names the
    // capacity as the reason.
    if (merged.skippedFull > 0)
        text += QLatin1Char('\n')
                + langText("lang_Hint_DevListImportFull").arg(merged.skippedFull).arg(DeviceList::capacity());
    m_dialogs.message(parent, text);
}
