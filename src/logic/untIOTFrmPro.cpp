/*
 * Carries the main window's exchange with the devices: search and parameters over UDP, and one TCP
 * connection that I/O control and the web upgrade take in turn. UDPReadPro() and TCPReadPro() pass
 * what arrives to decoders that update tiles, panels and the status line, while user actions send
 * through SendParamFrame() and TCPSendBuf(). A search gathers announcements in ModuleList, then a
 * timer asks each module for its record. WebUpMode decides how TCP events are taken, and ConnTile
 * is the tile whose state follows the I/O connection.
 */
#include "logic/untIOTFrmPro.h"

#include "devices/untIOTDevList.h"
#include "iopanel/untIOTCtrl.h"
#include "iopanel/untIOTCtrlUnit.h"
#include "lang/untLang.h"
#include "protocol/untCheckSum.h"
#include "protocol/untDevParam.h"
#include "protocol/untIOTNetCtrl.h"
#include "shell/frmMain.h"
#include "shell/untIni.h"
#include "webup/frmWebUp.h"
#include "windows/frmLog.h"
#include "windows/frmTest.h"

#include <QComboBox>
#include <QHostAddress>
#include <QLabel>
#include <QNetworkInterface>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QUrl>

// The tile clicked last; the basic settings and the save command act on it.
int NowDevIndex = 0;
// The selection before that, the fallback of TCPDisconnectPro() when ConnTile is empty.
int LastDevIndex = 0;
// Raw announcement datagrams of the current search. They are kept after it, because the MAC for a
// peer address is looked up in them.
QList<QByteArray> ModuleList;
// The next entry of ModuleList to ask for its record.
int ModuleReadIndex = 0;
// Set by WebUpConnectPro() and cleared by EndWebUp(); the TCP handlers test it to tell upgrade
// traffic from I/O traffic.
bool WebUpMode = false;
// While set, each state reply sends the next query: counts, outputs, inputs, PWM. The PWM states
// or a time-out end the chain.
bool IsReadChain = false;

namespace {

// The tile the open I/O connection belongs to; gone when the tile is deleted.
QPointer<TKivo_IOTDev> ConnTile;
// Closing an I/O connection on the way to an upgrade connection.
bool WebUpClosingOld = false;
// This machine's own addresses as text, which UDPReadPro() uses to drop returning broadcasts.
QSet<QString> LocalAddresses;
// Stands in for frm_Log when set; in both cases the result is read from LogOK, LogUsrName and
// LogPassword.
std::function<void()> LoginPrompt;

const QString Broadcast = QString::fromLatin1(BroadcastAddress);

// The window and its list box exist (not during the window's closing).
bool Ready()
{
    return frm_Main && frm_Main->IOTDev && frm_Main->IOTCtrl;
}

QString Text(const char *key)
{
    return LangText(QString::fromLatin1(key));
}

void Status(const char *key)
{
    frm_Main->StateInfo(0, Text(key));
}

void ClearStatus()
{
    frm_Main->stat_Panels[0]->clear();
}

void ShowDevNum()
{
    frm_Main->StateInfo(1, Text("lang_Hint_DevNum") + QString::number(frm_Main->IOTDev->Count()));
}

// Fetches the new tile by the last index, so IOT_Add() has to append at the end.
TKivo_IOTDev *NewTile()
{
    frm_Main->IOTDev->IOT_Add();
    return frm_Main->IOTDev->FGet(frm_Main->IOTDev->Count() - 1);
}

// Fills up with a zero: 10 gives "0A".
QString Hex2(quint8 b)
{
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

void Message(const char *key)
{
    frm_Main->GetServices().GetDialogs().Message(frm_Main, Text(key));
}

// The text the edits of the basic-settings panel hold.
TBasicFields ReadBasicFields()
{
    Tfrm_Main *m = frm_Main;
    TBasicFields f;
    f.UPNP = m->lbledt_UPNP->text();
    f.Http = m->lbledt_Http->text();
    f.DevID = m->lbledt_DevID->text();
    f.DevType = m->lbledt_DevType->text();
    f.User = m->lbledt_User->text();
    f.PSD = m->lbledt_PSD->text();
    f.DevName = m->lbledt_DevName->text();
    f.MAC = m->lbledt_MAC->text();
    f.IPType = m->cbb_IPType->currentIndex();
    f.StaticIP = m->lbledt_StaticIP->text();
    f.Gateway = m->lbledt_Gateway->text();
    f.Mask = m->lbledt_Mask->text();
    return f;
}

void ShowBasicFields(const TUDP_Dev_Param_Recd &rec)
{
    Tfrm_Main *m = frm_Main;
    const TBasicFields f = RecordToBasicFields(rec);
    m->lbledt_UPNP->setText(f.UPNP);
    m->lbledt_Http->setText(f.Http);
    m->lbledt_DevID->setText(f.DevID);
    m->lbledt_DevType->setText(f.DevType);
    m->lbledt_User->setText(f.User);
    m->lbledt_PSD->setText(f.PSD);
    m->lbledt_DevName->setText(f.DevName);
    m->lbledt_MAC->setText(f.MAC);
    m->cbb_IPType->setCurrentIndex(f.IPType);
    m->lbledt_StaticIP->setText(f.StaticIP);
    m->lbledt_Gateway->setText(f.Gateway);
    m->lbledt_Mask->setText(f.Mask);
    // Called directly, because setCurrentIndex() signals no change when the index stays the same.
    UpdateIPTypeFields();
}

// A known tile loses its login, and the TCP connection is closed whichever tile it serves. A peer
// without a tile gets one only if it announced itself, since the announcement supplies the MAC.
void PasswordFailure(const QString &peerIP)
{
    const int index = TileIndexByIP(peerIP);
    if (TKivo_IOTDev *tile = frm_Main->IOTDev->FGet(index)) {
        tile->LogInfo.IsLog = false;
        frm_Main->TCPClnt->Close();
        // After Close(), because the disconnect handler may set the tile to state 0 and would wipe
        // out the 3.
        tile->SetStateInfo(3);
    } else if (const int module = ModuleIndexByIP(peerIP); module >= 0) {
        TKivo_IOTDev *fresh = NewTile();
        fresh->SetDevMAC(AnnounceMAC(ModuleList.at(module)));
        fresh->SetDevIP(peerIP);
        fresh->SetStateInfo(3);
    }
    Status("lang_Hint_PswdErr");
}

void ParamRecord(const QByteArray &data, const QString &peerIP)
{
    auto rec = TUDP_Dev_Param_Recd::fromBytes(data);
    if (!rec)
        return;
    TKivo_IOTDev *tile = frm_Main->IOTDev->FGet(TileIndexByIP(peerIP));
    if (!tile)
        tile = NewTile();
    // The MAC comes from the announcement with the same address, not from the record.
    const TBuf6 mac = ModuleMACByIP(peerIP);
    tile->SetAndDisplayParam(std::make_unique<TUDP_Dev_Param_Recd>(*rec), peerIP, mac);
    // A record that arrives counts as a login. SelectAndConnect() then skips the prompt, and
    // SetBasicPro() and UDPSavePro() accept the tile.
    tile->LogInfo.IsLog = true;
    ShowDevNum();
    // Any record arriving while the link is up fills the panel.
    if (frm_Main->TCPClnt->Connected()) {
        ShowBasicFields(*tile->PDevParam());
        Status("lang_Hint_BeenRead");
    }
}

void ControllerDatagram(const QByteArray &data, const QString &peerIP)
{
    // Stopped before the datagram is classified, so even an ignored one ends the wait.
    frm_Main->tmr_UDP_TimeOut->stop();
    TestInfo(data, TagUDPReceive);
    const TUdpReply reply = ClassifyUdpReply(data);
    switch (reply.kind) {
    case TUdpReply::CheckErr:
        frm_Main->StateInfo(0, Text("lang_Hint_CheckErr") + Hex2(reply.code));
        break;
    case TUdpReply::Ack:
    case TUdpReply::OtherErr:
        frm_Main->StateInfo(0, LangText(UdpReplyStatusKey(reply.kind)));
        break;
    case TUdpReply::PswdErr:
        PasswordFailure(peerIP);
        break;
    case TUdpReply::Announce:
        // Only collected here. SrchLoopTimerPro() asks for the record later, and the tile is made
        // when that record or a password error comes in.
        ModuleList.append(data);
        break;
    case TUdpReply::ParamRecord:
        ParamRecord(data, peerIP);
        break;
    case TUdpReply::Ignored:
        break;
    }
}

void ModuleDatagram(const QByteArray &data, const QString &peerIP)
{
    // The search button is disabled while a search runs, so an enabled one means that the reply
    // came too late.
    if (frm_Main->btn_Search->isEnabled() || !IsModuleReplyText(data))
        return;
    const QStringList items = CommaTextSplit(QString::fromLatin1(data));
    TKivo_IOTDev *tile = NewTile();
    tile->SetIsRemote(true);
    tile->SetDevIP(peerIP);
    // The MAC is the second item and the name the third. With fewer than three, the exception ends
    // in UDPReadPro() and the tile stays with its address alone.
    if (items.size() < 3)
        throw EConvertError(EConvertError::ListIndex, QStringLiteral("List index out of bounds (2)"));
    tile->SetDevName(items.at(2));
    tile->SetDevMAC(StrToMAC(items.at(1)));
    ShowDevNum();
}

// Ends the upgrade as a failure would: the window is idle again.
void EndWebUp()
{
    WebUpMode = false;
    frm_Main->tmr_TCP_TimeOut->stop();
    if (frm_WebUp) {
        frm_WebUp->btn_Up->setEnabled(true);
        frm_WebUp->pb_WebUp->setValue(0);
    }
}

void WebUpInfo(const char *key)
{
    if (frm_WebUp)
        frm_WebUp->Info(Text(key));
}

void CountsReply(const TIOTReply &r)
{
    TKivo_IOTCtrl *ctrl = frm_Main->IOTCtrl;
    ctrl->SetOutCount(r.outputs);
    ctrl->SetInCount(r.inputs);
    ctrl->SetPWMCount(r.pwms);
    frm_Main->StateInfo(0, Text("lang_Hint_InputCount") + QString::number(r.inputs) + QStringLiteral("  ")
                               + Text("lang_Hint_OutputCount") + QString::number(r.outputs));
}

// Applies one reply to the I/O panel. Channels in a reply count from 1 and the units from 0, hence
// channel - 1: channel 3 is unit 2. With IsReadChain set, the replies to the state queries also
// send the next query.
void IOReply(QByteArrayView data)
{
    const TIOTReply r = DecodeIOTReply(data);
    TKivo_IOTCtrl *ctrl = frm_Main->IOTCtrl;
    switch (r.kind) {
    case TIOTReply::Ignored:
        break;
    case TIOTReply::Failed:
        Status("lang_Hint_IOTFailed");
        break;
    case TIOTReply::Busy:
        Status("lang_Hint_IOTBusy");
        break;
    case TIOTReply::OutputOff:
    case TIOTReply::OutputOn: {
        const bool on = r.kind == TIOTReply::OutputOn;
        TKivo_IOTCtrl_Out_Unit *unit = ctrl->IOT_Out->FGet(r.channel - 1);
        if (!unit)
            break;
        unit->SetState(on);
        frm_Main->StateInfo(0, Text("lang_Hint_Output") + QString::number(r.channel) + QStringLiteral("：")
                                   + Text(on ? "lang_Hint_ON" : "lang_Hint_OFF"));
        break;
    }
    case TIOTReply::AllOff:
        ctrl->IOT_Out->AllOFF();
        Status("lang_Hint_IOTOutAllOFF");
        break;
    case TIOTReply::AllOn:
        ctrl->IOT_Out->AllON();
        Status("lang_Hint_IOTOutAllON");
        break;
    case TIOTReply::Inverted:
        ctrl->SetOutState(r.bits);
        Status("lang_Hint_IOTOutAllNot");
        break;
    case TIOTReply::OutputStates:
        ctrl->SetOutState(r.bits);
        Status("lang_Hint_ReadOutput");
        if (IsReadChain)
            TCPSendByte(IOTReqReadInputs);
        break;
    case TIOTReply::InputStates:
        ctrl->SetInState(r.bits);
        Status("lang_Hint_ReadInput");
        if (IsReadChain)
            TCPSendByte(IOTReqReadPWM);
        break;
    case TIOTReply::PWMDuty:
        if (TKivo_IOTCtrl_PWM_Unit *unit = ctrl->IOT_PWM->FGet(r.channel - 1)) {
            unit->SetPercentage(r.duty);
            frm_Main->StateInfo(0, Text("lang_Hint_PWM") + QString::number(r.channel) + QLatin1Char(' ')
                                       + Text("lang_Lbl_DevPWMPercentage") + QString::number(r.duty)
                                       + QLatin1Char('%'));
        } else {
            Status("lang_Hint_SoftErr");
        }
        break;
    case TIOTReply::PWMStates: {
        // The reply and the panel can differ in their number of channels. The smaller one bounds
        // the loop: two states and one unit give one round.
        const int n = qMin(int(r.pwm.size()), ctrl->IOT_PWM->ItemsCount());
        for (int i = 0; i < n; ++i) {
            TKivo_IOTCtrl_PWM_Unit *unit = ctrl->IOT_PWM->FGet(i);
            unit->SetPercentage(r.pwm.at(i).Percentage);
            unit->SetFrequency(r.pwm.at(i).frequency());
        }
        if (!r.pwm.isEmpty())
            Status("lang_Hint_ReadPWM");
        // The PWM states are the last link of the chain, so it ends here even when the reply held
        // none.
        IsReadChain = false;
        break;
    }
    case TIOTReply::PWMFreq:
        if (TKivo_IOTCtrl_PWM_Unit *unit = ctrl->IOT_PWM->FGet(r.channel - 1)) {
            unit->SetFrequency(r.frequency);
            frm_Main->StateInfo(0, Text("lang_Hint_PWM") + QString::number(r.channel) + QLatin1Char(' ')
                                       + Text("lang_Lbl_DevPWMFrequency") + QString::number(r.frequency));
        } else {
            Status("lang_Hint_SoftErr");
        }
        break;
    case TIOTReply::ConfigCounts:
        CountsReply(r);
        break;
    case TIOTReply::Saved:
        Status("lang_Hint_IOTSave");
        break;
    case TIOTReply::Counts:
        CountsReply(r);
        if (IsReadChain)
            TCPSendByte(IOTReqReadOutputs);
        break;
    }
}

// Handles the two answers of an upgrade, each of exactly four bytes. 00 04 carries the number of
// the block that arrived, high byte first: 00 04 01 02 confirms block 258, so 259 goes out. Four
// times AA asks for block 0. Other data leaves the time-out running.
void WebUpBlock(const QByteArray &data)
{
    if (data.size() != 4)
        return;
    const auto b = [&](int i) { return quint8(data.at(i)); };
    if (b(0) == 0x00 && b(1) == 0x04) {
        frm_Main->tmr_TCP_TimeOut->stop();
        if (frm_WebUp)
            frm_WebUp->SendWebUpData(quint16(b(2) * 256 + b(3) + 1));
    } else if (b(0) == 0xAA && b(1) == 0xAA && b(2) == 0xAA && b(3) == 0xAA) {
        frm_Main->tmr_TCP_TimeOut->stop();
        if (frm_WebUp)
            frm_WebUp->SendWebUpData(0);
    }
}

} // namespace

// Puts the shared state back to its start values; LocalAddresses and LoginPrompt keep theirs.
void ResetIOTFrmPro()
{
    NowDevIndex = 0;
    LastDevIndex = 0;
    ModuleList.clear();
    ModuleReadIndex = 0;
    WebUpMode = false;
    IsReadChain = false;
    ConnTile = nullptr;
    WebUpClosingOld = false;
}

// An empty function brings back the login window frm_Log.
void SetLoginPrompt(std::function<void()> Prompt)
{
    LoginPrompt = std::move(Prompt);
}

// --- UDP frames -----------------------------------------------------------------

void SendUDPBytes(const QString &Address, quint16 Port, const QByteArray &Bytes)
{
    // A failed send throws ESendError. The status line then stays empty and the bytes are not
    // traced, since both happen only after SendTo() succeeds.
    ClearStatus();
    if (!frm_Main->UDPSvr->SendTo(Address, Port, Bytes))
        throw ESendError(frm_Main->UDPSvr->ErrorString().isEmpty()
                             ? QStringLiteral("UDP send to %1:%2 failed").arg(Address).arg(Port).toStdString()
                             : frm_Main->UDPSvr->ErrorString().toStdString());
    Status("lang_Hint_Sending");
    TestInfo(Bytes, TagUDPSend);
}

void SendParamFrame(const QString &Address, quint16 Port, quint8 Command, const TBuf6 &MAC, const TBuf6 &UsrName,
                    const TBuf6 &Password, QByteArrayView Payload)
{
    const QByteArray frame = BuildParamFrame(Command, MAC, UsrName, Password, Payload);
    ClearStatus();
    // Armed before the bytes go out, so that it already runs when the answer comes;
    // ControllerDatagram() stops it.
    EnableTimer(frm_Main->tmr_UDP_TimeOut);
    SendUDPBytes(Address, Port, frame);
    Status("lang_Hint_Sending");
}

// --- search ---------------------------------------------------------------------

void RefreshLocalAddresses()
{
    LocalAddresses.clear();
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    for (const QHostAddress &a : all) {
        bool isV4 = false;
        const quint32 v4 = a.toIPv4Address(&isV4);
        // Addresses with an IPv4 form are stored in dotted text, because UDPReadPro() compares
        // them as strings.
        LocalAddresses.insert(isV4 ? QHostAddress(v4).toString() : a.toString());
    }
}

void OpenUDPSvrPro()
{
    ModuleList.clear();
    // Before the socket opens, so that the first datagrams can already be checked against the
    // list.
    RefreshLocalAddresses();
    frm_Main->OpenUDPSvr();
}

// Starts a search from an empty list: the tiles, the announcements and the I/O connection go
// first, then both kinds of device are called by broadcast. Announcements gather until
// SrchTimerPro() ends that phase.
void SearchPro()
{
    const QByteArray frame = SearchFrame();
    frm_Main->IOTDev->IOT_Clear();
    ModuleList.clear();
    frm_Main->TCPClnt->Close();
    frm_Main->tmr_UDP_Srch->start();
    frm_Main->StateInfo(1, Text("lang_Hint_DevNum") + QLatin1Char('0'));
    RefreshLocalAddresses();
    SendUDPBytes(Broadcast, ParamPort, frame);
    // Neither traced nor timed.
    frm_Main->UDPSvr->SendTo(Broadcast, ModulePort, QByteArray(ModuleKeyword));
    // Disabled only after the sends, so it stays usable when SendUDPBytes() throws.
    // ModuleDatagram() accepts replies only while it is disabled.
    frm_Main->btn_Search->setEnabled(false);
    Status("lang_Hint_Searching");
}

// Ends the gathering. With announcements at hand the loop timer takes over and the search button
// stays disabled; without any, the search is over.
void SrchTimerPro()
{
    ModuleReadIndex = 0;
    if (!ModuleList.isEmpty()) {
        frm_Main->tmr_UDP_SrchLoop->start();
    } else {
        Status("lang_Hint_SearchNoDev");
        frm_Main->btn_Search->setEnabled(true);
    }
    frm_Main->tmr_UDP_Srch->stop();
}

// Sends one request a tick. With three announcements, ticks one to three ask for a record each,
// and the fourth enables the button and stops the timer.
void SrchLoopTimerPro()
{
    if (ModuleReadIndex < ModuleList.size()) {
        const TLog_Rec defaults = TLog_Rec::withCredentials(DefaultUserName(), DefaultPassword());
        // Sent as a broadcast, with the announced MAC to name the module. The default login is
        // tried; a password error in reply leads to PasswordFailure().
        SendParamFrame(Broadcast, ParamPort, UdpCmdReadParam, AnnounceMAC(ModuleList.at(ModuleReadIndex)),
                       defaults.UsrName, defaults.Password);
        ++ModuleReadIndex;
    } else {
        frm_Main->btn_Search->setEnabled(true);
        frm_Main->tmr_UDP_SrchLoop->stop();
    }
}

void UDPTimeOutPro()
{
    Status("lang_Hint_OverTime");
    // Enabling the button also ends a search that is under way: ModuleDatagram() ignores replies
    // from now on.
    frm_Main->btn_Search->setEnabled(true);
    frm_Main->tmr_UDP_TimeOut->stop();
}

// Compares the address texts exactly and returns the first match, or -1; callers rely on FGet()
// giving null for that.
int TileIndexByIP(const QString &IP)
{
    const TKivo_IOTScrollBox *box = frm_Main->IOTDev;
    for (int i = 0; i < box->Count(); ++i) {
        if (box->FGet(i)->DevIP() == IP)
            return i;
    }
    return -1;
}

namespace {

// The four bytes whose dotted text (as IPToStr writes it) is exactly Text.
bool DottedIPBytes(const QString &Text, quint8 *Bytes)
{
    const QStringList parts = Text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const QString &p = parts.at(i);
        // A part such as "05" is refused, because it would not equal the text IPToStr writes. At
        // most three digits keep v at 999 or below, so it cannot overflow.
        if (p.isEmpty() || p.size() > 3 || (p.size() > 1 && p.at(0) == QLatin1Char('0')))
            return false;
        int v = 0;
        for (QChar c : p) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            v = v * 10 + (c.unicode() - '0');
        }
        if (v > 255)
            return false;
        // Bytes is complete only when the function returns true; a bad later part leaves the
        // earlier ones written.
        Bytes[i] = quint8(v);
    }
    return true;
}

} // namespace

int ModuleIndexByIP(const QString &IP)
{
    // Every record of a search looks its address up here: compare the
    // announcements' address bytes instead of writing each one as text.
    quint8 ip[4];
    if (DottedIPBytes(IP, ip)) {
        for (int i = 0; i < ModuleList.size(); ++i) {
            const QByteArray &a = ModuleList.at(i);
            // The size test comes first, so an announcement too short to hold an address is
            // skipped and not read past its end.
            if (a.size() >= AnnounceIPOffset + 4 && quint8(a.at(AnnounceIPOffset)) == ip[0]
                && quint8(a.at(AnnounceIPOffset + 1)) == ip[1] && quint8(a.at(AnnounceIPOffset + 2)) == ip[2]
                && quint8(a.at(AnnounceIPOffset + 3)) == ip[3])
                return i;
        }
        return -1;
    }
    // Reached only for a text that is not in plain dotted form, which can match nothing but the
    // written address.
    for (int i = 0; i < ModuleList.size(); ++i) {
        if (AnnounceIP(ModuleList.at(i)) == IP)
            return i;
    }
    return -1;
}

// Without an announcement from this address the result is a value-initialised TBuf6, not an error.
TBuf6 ModuleMACByIP(const QString &IP)
{
    const int i = ModuleIndexByIP(IP);
    return i < 0 ? TBuf6{} : AnnounceMAC(ModuleList.at(i));
}

// --- datagrams ------------------------------------------------------------------

void UDPReadPro(const QByteArray &Data, const QString &PeerIP, quint16 PeerPort)
{
    if (!Ready())
        return;
    try {
        // Our own broadcasts come back to us.
        if (LocalAddresses.contains(PeerIP))
            return;
        // The source port tells the two protocols apart; datagrams from other ports are dropped.
        if (PeerPort == ParamPort)
            ControllerDatagram(Data, PeerIP);
        else if (PeerPort == ModulePort)
            ModuleDatagram(Data, PeerIP);
    } catch (...) {
        // A bad datagram ends its own handling; what was done stays.
    }
}

// --- basic settings, save and restart, remote devices ---------------------------

void SetBasicPro()
{
    try {
        TKivo_IOTDev *tile = frm_Main->IOTDev->FGet(NowDevIndex);
        if (!tile || !tile->LogInfo.IsLog) {
            Status("lang_Hint_NoTargetDev");
            return;
        }
        TUDP_Dev_Param_Recd *rec = tile->PDevParam();
        if (!rec)
            return;
        const TBasicFields fields = ReadBasicFields();
        const QString failed = CheckBasicFields(fields);
        // CheckBasicFields() returns the language key of the message to show, or an empty text
        // when the fields pass.
        if (!failed.isEmpty()) {
            frm_Main->GetServices().GetDialogs().Message(frm_Main, LangText(failed));
            return;
        }
        // All fields convert first; a bad one leaves the record as it was.
        BasicFieldsToRecord(fields, *rec);
        // The login is the one stored in the tile, since the device knows the new name and
        // password only after this write. The new ones travel in the record.
        SendParamFrame(Broadcast, ParamPort, UdpCmdWriteParam, tile->DevMAC(), tile->LogInfo.UsrName,
                       tile->LogInfo.Password, rec->writePrefix());
    } catch (...) {
        // Bad numbers, addresses or MAC texts end the write without a word.
    }
}

// Needs a tile with a login. The frame goes out as a broadcast, and the MAC in it names the device
// that is to save and restart.
void UDPSavePro()
{
    TKivo_IOTDev *tile = frm_Main->IOTDev->FGet(NowDevIndex);
    if (!tile || !tile->LogInfo.IsLog) {
        Status("lang_Hint_NoTargetDev");
        return;
    }
    SendParamFrame(Broadcast, ParamPort, UdpCmdSaveRestart, tile->DevMAC(), tile->LogInfo.UsrName,
                   tile->LogInfo.Password);
}

void AddRemotePro()
{
    QString address = QStringLiteral("192.168.0.66");
    if (!frm_Main->GetServices().GetDialogs().InputQuery(frm_Main, Text("lang_Hint_AddRemote"),
                                                         Text("lang_Hint_InputRemoteIP"), &address))
        return;
    address = RemoveBlanks(address);
    TKivo_IOTDev *tile = NewTile();
    // Marks the tile as reached over TCP only: SelectAndConnect() asks for no login, and
    // TCPConnectPro() sends no UDP read.
    tile->SetIsRemote(true);
    tile->SetDevIP(address);
    tile->SetDevName(Text("lang_Hint_Remote") + address);
}

// --- tile actions ---------------------------------------------------------------

namespace {

// Makes the tile the current one and connects to it, after a login prompt if it is local and has
// no login yet. The selection changes before the prompt, so a cancelled login keeps the new tile
// selected and the old connection open.
void SelectAndConnect(int ItemIndex)
{
    LastDevIndex = NowDevIndex;
    NowDevIndex = ItemIndex;
    ClearBasicFields();
    TKivo_IOTDev *tile = frm_Main->IOTDev->FGet(ItemIndex);
    if (!tile)
        return;
    const bool remote = tile->IsRemote();
    frm_Main->btn_SetBasic->setEnabled(!remote);
    frm_Main->btn_UDP_Save->setEnabled(!remote);
    if (!remote && !tile->LogInfo.IsLog) {
        // The prompt runs its own event loop, in which the tile can be deleted. The guard then
        // turns null, whereas the plain pointer would dangle.
        QPointer<TKivo_IOTDev> guard(tile);
        if (LoginPrompt)
            LoginPrompt();
        else if (frm_Log)
            frm_Log->exec();
        // Datagrams and socket events ran while the window was up.
        if (!LogOK || !guard)
            return;
        StrToFixedBuf(tile->LogInfo.UsrName, AnsiPass(LogUsrName));
        StrToFixedBuf(tile->LogInfo.Password, AnsiPass(LogPassword));
    }
    // Closed while ConnTile still holds the old tile, so that the disconnect resets that tile and
    // not the new one.
    frm_Main->TCPClnt->Close();
    ConnTile = tile;
    frm_Main->TCPClnt->SetHost(tile->DevIP());
    frm_Main->TCPClnt->SetPort(quint16(GPIOPort));
    frm_Main->TCPClnt->Open();
}

// A remote tile has no record to read the HTTP port from, so the user is asked. A local one uses
// the port of its record, or 80 without a record.
void OpenWebPage(TKivo_IOTDev *tile)
{
    QString host;
    int port = 80;
    if (tile->IsRemote()) {
        QString typed = QStringLiteral("80");
        if (!frm_Main->GetServices().GetDialogs().InputQuery(frm_Main, QStringLiteral("远程设备Http端口"),
                                                             QStringLiteral("请输入Http端口"), &typed))
            return;
        bool ok = false;
        port = typed.trimmed().toInt(&ok, 10);
        if (!ok || port < 1 || port > 65535) {
            Status("lang_Hint_HttpPortErr");
            return;
        }
        host = tile->DevIP();
    } else {
        if (const TUDP_Dev_Param_Recd *rec = tile->PDevParam())
            port = rec->httpPort();
        host = RemoveBlanks(tile->DevIP());
    }
    // Built from its parts: nothing typed or received becomes a command.
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host, QUrl::StrictMode);
    url.setPort(port);
    url.setPath(QStringLiteral("/"));
    // A host that StrictMode refuses shows up here, as an invalid URL or an empty host.
    if (!url.isValid() || url.host().isEmpty()) {
        Status("lang_Hint_AddressErr");
        return;
    }
    frm_Main->GetServices().GetShell().OpenURL(url.toString());
}

} // namespace

void IOTDevClickPro(int ItemIndex, int Tag)
{
    if (!Ready())
        return;
    try {
        TKivo_IOTDev *tile = frm_Main->IOTDev->FGet(ItemIndex);
        if (!tile)
            return;
        switch (Tag) {
        case TKivo_IOTDev::TagBack:
        case TKivo_IOTDev::TagRefresh:
            SelectAndConnect(ItemIndex);
            break;
        case TKivo_IOTDev::TagOpenURL:
            OpenWebPage(tile);
            break;
        case TKivo_IOTDev::TagRestart:
            SendParamFrame(Broadcast, ParamPort, UdpCmdRestart, tile->DevMAC(), tile->LogInfo.UsrName,
                           tile->LogInfo.Password);
            break;
        case TKivo_IOTDev::TagDelete:
            // ConnTile needs no care here: as a QPointer it turns null when the tile object is
            // destroyed.
            if (frm_Main->GetServices().GetDialogs().YesNo(frm_Main, Text("lang_Hint_MsgDevDelInfo")))
                frm_Main->IOTDev->DelItem(ItemIndex);
            break;
        default:
            break;
        }
    } catch (...) {
        // A tile action that fails has no further effect.
    }
}

// --- TCP link -------------------------------------------------------------------

void TCPSendBuf(const QByteArray &Buf)
{
    // Without a connection the request is dropped: no status text, no timer, no trace.
    if (!frm_Main->TCPClnt->Connected())
        return;
    Status("lang_Hint_Sending");
    frm_Main->TCPClnt->SendBuf(Buf);
    EnableTimer(frm_Main->tmr_TCP_TimeOut);
    TestInfo(Buf, TagTCPSend);
}

void TCPSendByte(quint8 Value)
{
    TCPSendBuf(QByteArray(1, char(Value)));
}

// The handlers here show the link as a tile state: 1 connecting, 2 connected, 0 disconnected.
// PasswordFailure() adds 3.
void TCPConnectingPro()
{
    if (!Ready())
        return;
    if (WebUpMode) {
        WebUpInfo("lang_Hint_TCPConnecting");
        return;
    }
    if (ConnTile)
        ConnTile->SetStateInfo(1);
}

// An upgrade connection opens with six FF bytes as its request. An I/O connection starts the read
// chain with the counts and, for a local tile, also asks for the parameter record over UDP.
void TCPConnectPro()
{
    if (!Ready())
        return;
    std::optional<QString> sendError;
    if (WebUpMode) {
        WebUpInfo("lang_Hint_TCPConnect");
        if (frm_WebUp)
            frm_WebUp->btn_Up->setEnabled(false);
        TCPSendBuf(QByteArray(6, char(0xFF)));
    } else {
        TKivo_IOTDev *tile = ConnTile;
        if (!tile) {
            // Its tile was deleted while the connection was being made.
            frm_Main->TCPClnt->Close();
            return;
        }
        tile->SetStateInfo(2);
        // Set before the counts are requested, because their reply goes on to the outputs only
        // while this is true.
        IsReadChain = true;
        if (!tile->IsRemote()) {
            try {
                SendParamFrame(Broadcast, ParamPort, UdpCmdReadParam, tile->DevMAC(), tile->LogInfo.UsrName,
                               tile->LogInfo.Password);
            } catch (const ESendError &e) {
                // Reported below; the I/O link works without the UDP read.
                sendError = QString::fromStdString(e.what());
            }
        }
        TCPSendByte(IOTReqReadCounts);
    }
    frm_Main->TCPClnt->SetKeepAlive(1, 3000, 1);
    // Held back until the counts request is out and keep-alive is set, so the message box delays
    // neither.
    if (sendError)
        frm_Main->GetServices().GetDialogs().Message(frm_Main, *sendError);
}

// In upgrade mode the close of the old I/O connection only resets its tile, while any other
// disconnect ends the upgrade. In I/O mode the connected tile goes back to state 0.
void TCPDisconnectPro()
{
    if (!Ready())
        return;
    if (WebUpMode) {
        WebUpInfo("lang_Hint_TCPDisConnect");
        if (WebUpClosingOld) {
            if (ConnTile)
                ConnTile->SetStateInfo(0);
            ConnTile = nullptr;
        } else {
            // An upgrade connection that failed or broke ends the upgrade,
            // so the next tile click is an ordinary connection again.
            EndWebUp();
        }
        return;
    }
    TKivo_IOTDev *tile = ConnTile ? ConnTile.data() : frm_Main->IOTDev->FGet(LastDevIndex);
    if (tile)
        tile->SetStateInfo(0);
}

// Only closes; the state changes are left to the disconnect handler.
void TCPErrorPro()
{
    frm_Main->TCPClnt->Close();
}

// Ends an upgrade altogether, but in I/O mode only reports the missing reply and leaves the
// connection open.
void TCPTimeOutPro()
{
    if (!Ready())
        return;
    if (WebUpMode) {
        // Closed while WebUpMode is still set, so that the disconnect is handled as one of the
        // upgrade. The time-out text follows last, after the disconnect text.
        frm_Main->TCPClnt->Close();
        EndWebUp();
        WebUpInfo("lang_Hint_OverTime");
    } else {
        Status("lang_Hint_OverTime");
    }
    // A late reply still updates the panel but no longer sends the next query.
    IsReadChain = false;
    frm_Main->tmr_TCP_TimeOut->stop();
}

void TCPReadPro()
{
    if (!Ready())
        return;
    // Read before the mode is looked at, so the data is taken and traced in both modes.
    const QByteArray data = frm_Main->TCPClnt->ReceiveBuf();
    TestInfo(data, TagTCPReceive);
    if (WebUpMode) {
        WebUpBlock(data);
        return;
    }
    // In I/O mode whatever arrives ends the wait, whereas WebUpBlock() stops the timer only for
    // answers it knows.
    frm_Main->tmr_TCP_TimeOut->stop();
    try {
        // A prompt device answers 0x72 and 0x7A in one piece: counts, then saved.
        if (data.size() == 5 && quint8(data.at(0)) == 0xF2 && quint8(data.at(4)) == 0xFA) {
            IOReply(QByteArrayView(data).first(4));
            IOReply(QByteArrayView(data).sliced(4));
        } else {
            IOReply(data);
        }
    } catch (...) {
        // The rest of this block is dropped; the link goes on.
    }
}

// Hands the TCP connection over to the upgrade. Both flags are set before Close(), so that the end
// of the old I/O connection resets its tile and does not end the upgrade that is just starting.
void WebUpConnectPro(const QString &Host)
{
    WebUpMode = true;
    WebUpClosingOld = true;
    frm_Main->TCPClnt->Close();
    WebUpClosingOld = false;
    // Cleared here as well, in case no connection was open and Close() reported no disconnect.
    ConnTile = nullptr;
    frm_Main->TCPClnt->SetHost(Host);
    frm_Main->TCPClnt->SetPort(WebUpPort);
    frm_Main->TCPClnt->Open();
}

// --- I/O actions ----------------------------------------------------------------

void IOConfigPro(QObject *, int InCount, int OutCount, int PWMCount)
{
    // Inputs and outputs share the limit of 24: 16 and 8 pass, 16 and 9 do not. Negative counts
    // are tested on their own, since -4 and 28 would also add up to 24.
    if (InCount < 0 || OutCount < 0 || InCount + OutCount > 24) {
        Message("lang_Hint_IOTInOutOver24");
        return;
    }
    if (PWMCount < 0 || PWMCount > 2) {
        Message("lang_Hint_IOTPWMOver2");
        return;
    }
    TCPSendBuf(IOTConfigFrame(OutCount, InCount, PWMCount));
    TCPSendByte(IOTReqSaveConfig);
}

// Asks for the opposite of the state shown. The unit itself changes only when the device's reply
// reaches IOReply(). The tag is the unit's index from 0; a missing unit counts as off, so the
// request is to switch on.
void OutClickPro(QObject *Sender)
{
    const int k = KivoTag(Sender);
    const TKivo_IOTCtrl_Out_Unit *unit = frm_Main->IOTCtrl->IOT_Out->FGet(k);
    const bool on = unit && unit->State();
    TCPSendBuf(IOTOutputFrame(k, !on));
}

void OutCtrlClickPro(QObject *Sender)
{
    switch (KivoTag(Sender)) {
    case 1: TCPSendByte(IOTReqAllOn); break;
    case 2: TCPSendByte(IOTReqAllOff); break;
    case 3: TCPSendByte(IOTReqInvert); break;
    default: break;
    }
}

void PWMPercentagePro(QObject *Sender, int Position)
{
    TCPSendBuf(IOTPWMDutyFrame(KivoTag(Sender), Position));
}

void PWMFrequencyPro(QObject *Sender, int Frequency)
{
    // The range is that of an unsigned 16-bit number; outside it a message appears and nothing is
    // sent.
    if (Frequency < 0 || Frequency > 65535) {
        Message("lang_Hint_IOTPWMFrequencyOver");
        return;
    }
    TCPSendBuf(IOTPWMFreqFrame(KivoTag(Sender), Frequency));
}
