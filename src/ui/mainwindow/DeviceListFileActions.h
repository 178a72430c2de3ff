#pragma once
// The device menu's list file entries: the device list written to a JSON or
// CSV file, and such a file merged into the list. The engine's list takes
// the merge entry by entry (update for a match, add for a new device), so
// the tiles follow as they do for a search.

#include <QObject>

class DeviceList;
class Dialogs;
class ProgramSession;
class QAction;
class QWidget;

class DeviceListFileActions : public QObject
{
    Q_OBJECT
public:
    // The dialogs open over dialogParent's window.
    DeviceListFileActions(ProgramSession &session, Dialogs &dialogs, DeviceList &devices, QWidget *dialogParent);

    QAction *exportAction() const { return m_exportAction; }
    QAction *importAction() const { return m_importAction; }
    void retranslate();

public slots:
    void exportDeviceList();
    void importDeviceList();

signals:
    // An import added or updated devices; the list is to be kept at once,
    // not only at exit, before the result is shown.
    void listImported();

private:
    ProgramSession &m_session;
    Dialogs &m_dialogs;
    DeviceList &m_devices;
    QWidget *m_dialogParent;
    QAction *m_exportAction;
    QAction *m_importAction;
};
