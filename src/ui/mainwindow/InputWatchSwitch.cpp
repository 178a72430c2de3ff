#include "mainwindow/InputWatchSwitch.h"

#include "InputWatch.h"
#include "IoSession.h"
#include "WebUpload.h"
#include "session/ProgramTexts.h"
#include "widgets/untAccess.h"

#include <QCheckBox>

InputWatchSwitch::InputWatchSwitch(QCheckBox &box, InputWatch &watch, IoSession &session, WebUpload &upload,
                                   QObject *parent)
    : QObject(parent), FBox(box), FWatch(watch), FSession(session), FUpload(upload)
{
    // Clicks only: the box also changes when the watch ends, which must not
    // turn into a request.
    connect(&FBox, &QCheckBox::clicked, this, &InputWatchSwitch::boxClicked);
    connect(&FWatch, &InputWatch::runningChanged, this, [this](bool running) { FBox.setChecked(running); });
    connect(&FSession, &IoSession::linkStateChanged, this, &InputWatchSwitch::linkStateChanged);
    // The I/O link closes when an upgrade starts; a link made during the
    // upgrade is not read until the upgrade is over.
    connect(&FUpload, &WebUpload::starting, this, [this] {
        FUpgradeRunning = true;
        updatePause();
    });
    connect(&FUpload, &WebUpload::reported, this, [this] {
        FUpgradeRunning = FUpload.isRunning();
        updatePause();
    });
    FBox.setChecked(FWatch.isRunning());
    linkStateChanged();
    Retranslate();
}

void InputWatchSwitch::SetUpgradeWindowOpen(bool open)
{
    FUpgradeWindowOpen = open;
    updatePause();
}

void InputWatchSwitch::Retranslate()
{
    FBox.setText(LangText("lang_Chk_WatchInputs"));
    SetAccessibleTexts(&FBox, SpokenCaption(FBox.text()),
                       LangText("lang_Acc_WatchInputs").arg(FWatch.interval()));
}

void InputWatchSwitch::boxClicked(bool checked)
{
    if (!checked)
        FWatch.stop();
    else if (!FWatch.start())
        FBox.setChecked(false);
}

void InputWatchSwitch::linkStateChanged()
{
    FBox.setEnabled(FSession.isConnected());
}

void InputWatchSwitch::updatePause()
{
    if (FUpgradeWindowOpen || FUpgradeRunning)
        FWatch.pause();
    else
        FWatch.resume();
}
