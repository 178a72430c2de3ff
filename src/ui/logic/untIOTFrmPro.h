#pragma once
// What the engine's reports and the user's clicks do to the device tiles and
// the basic-settings panel: search results become tiles, the I/O link marks
// the tile it belongs to, the basic settings go to the selected device, and
// the tile actions. These routines reach the window's controls through
// frm_Main; the device protocol itself lives in the engine.

#include "DeviceConfig.h"
#include "IoSession.h"
#include "protocol/untChangeFormat.h"
#include "protocol/untDevParam.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// Index of the tile the logic works on, and the one before the latest select.
extern int NowDevIndex;
extern int LastDevIndex;

// Resets the unit state (start of the main window, and tests).
void ResetIOTFrmPro();
// Shows the login window modally; its results are LogOK, LogUsrName and
// LogPassword. Tests replace it.
void SetLoginPrompt(std::function<void()> Prompt);

// A record arrived for a listed device: while the I/O link is up it fills
// the basic-settings panel, whichever device it came from.
void RecordAppliedPro(const TUDP_Dev_Param_Recd &Record);

// Basic settings, save and restart, remote devices.
void SetBasicPro();
void UDPSavePro();
void AddRemotePro();

// Tile clicks (after the list box reported them, before it selects).
void IOTDevClickPro(int ItemIndex, int Tag);

// The I/O link's state marks the tile it belongs to; a fresh link also
// reads the device's parameters over UDP (not for a remote tile).
void IoLinkStatePro(IoSession::LinkState State);
// The read sequence has started: a UDP send error of the connect is shown now.
void IoReadStartedPro();
// An upgrade is about to connect: the I/O link closes first.
void WebUpStartingPro();
