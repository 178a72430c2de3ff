#pragma once
// Ties the inputs panel's "watch inputs" check box to an InputWatch: usable
// only while the I/O link is up, unchecked again whenever the watch ends (a
// closed or lost link), and the watch paused while the upgrade window is
// open or an upgrade runs, so the device is not read during its upgrade.

#include <QObject>

class IoSession;
class InputWatch;
class QCheckBox;
class WebUpload;

class InputWatchSwitch : public QObject
{
    Q_OBJECT
public:
    InputWatchSwitch(QCheckBox &box, InputWatch &watch, IoSession &session, WebUpload &upload,
                     QObject *parent = nullptr);

    // The upgrade window is shown (true) or closed again (false).
    void setUpgradeWindowOpen(bool open);
    // The spoken name and description, in the window's language.
    void retranslate();

private:
    void boxClicked(bool checked);
    void linkStateChanged();
    void updatePause();

    QCheckBox &m_box;
    InputWatch &m_watch;
    IoSession &m_session;
    WebUpload &m_upload;
    bool m_upgradeWindowOpen = false;
    bool m_upgradeRunning = false;
};
