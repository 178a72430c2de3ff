#pragma once
// The logic behind the main window's handlers: the LAN search and every
// datagram, basic settings and remote devices, the TCP I/O link and its
// replies, the I/O actions and the tile actions. The window's handlers only
// forward here; these routines reach the window's controls through frm_Main.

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
// The TCP client belongs to the web page upgrade.
extern bool WebUpMode;
// The read sequence after a connect is running.
extern bool IsReadChain;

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

// TCP link.
void TCPSendBuf(const QByteArray &Buf);
void TCPSendByte(quint8 Value);
void TCPConnectingPro();
void TCPConnectPro();
void TCPDisconnectPro();
void TCPErrorPro();
void TCPTimeOutPro();
void TCPReadPro();
// Opens the client for the web page upgrade to Host, port 1902.
void WebUpConnectPro(const QString &Host);

// I/O actions of the panels.
void IOConfigPro(QObject *Sender, int InCount, int OutCount, int PWMCount);
void OutClickPro(QObject *Sender);
void OutCtrlClickPro(QObject *Sender);
void PWMPercentagePro(QObject *Sender, int Position);
void PWMFrequencyPro(QObject *Sender, int Frequency);

constexpr quint16 WebUpPort = 1902;
