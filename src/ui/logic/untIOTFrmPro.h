#pragma once
// The logic behind the main window's handlers: the LAN search and every
// datagram, basic settings and remote devices, the TCP I/O link and its
// replies, the I/O actions and the tile actions. The window's handlers only
// forward here; these routines reach the window's controls through frm_Main.

#include "IoSession.h"
#include "protocol/untChangeFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

class QObject;

// Index of the tile the logic works on, and the one before the latest select.
extern int NowDevIndex;
extern int LastDevIndex;
// Announcements of the running search (36 bytes each) and the next to read.
extern QList<QByteArray> ModuleList;
extern int ModuleReadIndex;

// Raised by the UDP senders when the datagram could not leave the endpoint.
class ESendError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Resets the unit state (start of the main window, and tests).
void ResetIOTFrmPro();
// Shows the login window modally; its results are LogOK, LogUsrName and
// LogPassword. Tests replace it.
void SetLoginPrompt(std::function<void()> Prompt);

// UDP frames. Both raise ESendError when the endpoint cannot send.
void SendUDPBytes(const QString &Address, quint16 Port, const QByteArray &Bytes);
void SendParamFrame(const QString &Address, quint16 Port, quint8 Command, const TBuf6 &MAC, const TBuf6 &UsrName,
                    const TBuf6 &Password, QByteArrayView Payload = {});

// Search.
void OpenUDPSvrPro();
void SearchPro();
void SrchTimerPro();
void SrchLoopTimerPro();
void UDPTimeOutPro();
int TileIndexByIP(const QString &IP);
int ModuleIndexByIP(const QString &IP);
TBuf6 ModuleMACByIP(const QString &IP);

// Every datagram of the UDP endpoint.
void UDPReadPro(const QByteArray &Data, const QString &PeerIP, quint16 PeerPort);
// Own datagrams are recognised by every local address of this computer.
void RefreshLocalAddresses();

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
