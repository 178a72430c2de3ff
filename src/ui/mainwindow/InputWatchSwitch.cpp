#include "mainwindow/InputWatchSwitch.h"

#include "InputWatch.h"
#include "IoSession.h"
#include "WebUpload.h"
#include "session/ProgramTexts.h"
#include "widgets/Accessibility.h"

#include <QCheckBox>

InputWatchSwitch::InputWatchSwitch(QCheckBox &box, InputWatch &watch, IoSession &session, WebUpload &upload,
                                   QObject *parent)
    : QObject(parent), m_box(box), m_watch(watch), m_session(session), m_upload(upload)
{
    // Clicks only: the box also changes when the watch ends, which must not
    // turn into a request.
    connect(&m_box, &QCheckBox::clicked, this, &InputWatchSwitch::boxClicked);
    connect(&m_watch, &InputWatch::runningChanged, this, [this](bool running) { m_box.setChecked(running); });
    connect(&m_session, &IoSession::linkStateChanged, this, &InputWatchSwitch::linkStateChanged);
    // The I/O link closes when an upgrade starts; a link made during the
    // upgrade is not read until the upgrade is over.
    connect(&m_upload, &WebUpload::starting, this, [this] {
        m_upgradeRunning = true;
        updatePause();
    });
    connect(&m_upload, &WebUpload::reported, this, [this] {
        m_upgradeRunning = m_upload.isRunning();
        updatePause();
    });
    m_box.setChecked(m_watch.isRunning());
    linkStateChanged();
    retranslate();
}

void InputWatchSwitch::setUpgradeWindowOpen(bool open)
{
    m_upgradeWindowOpen = open;
    updatePause();
}

void InputWatchSwitch::retranslate()
{
    m_box.setText(langText("lang_Chk_WatchInputs"));
    setAccessibleTexts(&m_box, spokenCaption(m_box.text()),
                       langText("lang_Acc_WatchInputs").arg(m_watch.interval()));
}

void InputWatchSwitch::boxClicked(bool checked)
{
    if (!checked)
        m_watch.stop();
    else if (!m_watch.start())
        m_box.setChecked(false);
}

void InputWatchSwitch::linkStateChanged()
{
    m_box.setEnabled(m_session.isConnected());
}

void InputWatchSwitch::updatePause()
{
    if (m_upgradeWindowOpen || m_upgradeRunning)
        m_watch.pause();
    else
        m_watch.resume();
}
