#include "logic/untIOTFrmPro.h"

#include "devices/untIOTDevList.h"
#include "iopanel/untIOTCtrl.h"
#include "lang/untLang.h"
#include "protocol/untCheckSum.h"
#include "protocol/untDevParam.h"
#include "protocol/untIOTNetCtrl.h"
#include "shell/frmMain.h"
#include "settings/untIni.h"
#include "windows/frmLog.h"
#include "windows/frmTest.h"

#include <QComboBox>
#include <QHostAddress>
#include <QLabel>
#include <QNetworkInterface>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <utility>

int NowDevIndex = 0;
int LastDevIndex = 0;
QList<QByteArray> ModuleList;
int ModuleReadIndex = 0;

namespace {

// The tile the open I/O connection belongs to; gone when the tile is deleted.
QPointer<TKivo_IOTDev> ConnTile;
// The read-parameters frame of a fresh connection could not be sent; shown
// once the I/O read has gone out, so the link works meanwhile.
std::optional<QString> PendingSendError;
QSet<QString> LocalAddresses;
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

TKivo_IOTDev *NewTile()
{
    frm_Main->IOTDev->IOT_Add();
    return frm_Main->IOTDev->FGet(frm_Main->IOTDev->Count() - 1);
}

QString Hex2(quint8 b)
{
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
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
    UpdateIPTypeFields();
}

void PasswordFailure(const QString &peerIP)
{
    const int index = TileIndexByIP(peerIP);
    if (TKivo_IOTDev *tile = frm_Main->IOTDev->FGet(index)) {
        tile->LogInfo.IsLog = false;
        frm_Main->IoLink->close();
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
    const TBuf6 mac = ModuleMACByIP(peerIP);
    tile->SetAndDisplayParam(std::make_unique<TUDP_Dev_Param_Recd>(*rec), peerIP, mac);
    tile->LogInfo.IsLog = true;
    ShowDevNum();
    // Any record arriving while the link is up fills the panel.
    if (frm_Main->IoLink->isConnected()) {
        ShowBasicFields(*tile->PDevParam());
        Status("lang_Hint_BeenRead");
    }
}

void ControllerDatagram(const QByteArray &data, const QString &peerIP)
{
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
    if (frm_Main->btn_Search->isEnabled() || !IsModuleReplyText(data))
        return;
    const QStringList items = CommaTextSplit(QString::fromLatin1(data));
    TKivo_IOTDev *tile = NewTile();
    tile->SetIsRemote(true);
    tile->SetDevIP(peerIP);
    if (items.size() < 3)
        throw EConvertError(EConvertError::ListIndex, QStringLiteral("List index out of bounds (2)"));
    tile->SetDevName(items.at(2));
    tile->SetDevMAC(StrToMAC(items.at(1)));
    ShowDevNum();
}

} // namespace

void ResetIOTFrmPro()
{
    NowDevIndex = 0;
    LastDevIndex = 0;
    ModuleList.clear();
    ModuleReadIndex = 0;
    ConnTile = nullptr;
    PendingSendError.reset();
}

void SetLoginPrompt(std::function<void()> Prompt)
{
    LoginPrompt = std::move(Prompt);
}

// --- UDP frames -----------------------------------------------------------------

void SendUDPBytes(const QString &Address, quint16 Port, const QByteArray &Bytes)
{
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
        LocalAddresses.insert(isV4 ? QHostAddress(v4).toString() : a.toString());
    }
}

void OpenUDPSvrPro()
{
    ModuleList.clear();
    RefreshLocalAddresses();
    frm_Main->OpenUDPSvr();
}

void SearchPro()
{
    const QByteArray frame = SearchFrame();
    frm_Main->IOTDev->IOT_Clear();
    ModuleList.clear();
    frm_Main->IoLink->close();
    frm_Main->tmr_UDP_Srch->start();
    frm_Main->StateInfo(1, Text("lang_Hint_DevNum") + QLatin1Char('0'));
    RefreshLocalAddresses();
    SendUDPBytes(Broadcast, ParamPort, frame);
    // Neither traced nor timed.
    frm_Main->UDPSvr->SendTo(Broadcast, ModulePort, QByteArray(ModuleKeyword));
    frm_Main->btn_Search->setEnabled(false);
    Status("lang_Hint_Searching");
}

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

void SrchLoopTimerPro()
{
    if (ModuleReadIndex < ModuleList.size()) {
        const TLog_Rec defaults = TLog_Rec::withCredentials(DefaultUserName(), DefaultPassword());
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
    frm_Main->btn_Search->setEnabled(true);
    frm_Main->tmr_UDP_TimeOut->stop();
}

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
            if (a.size() >= AnnounceIPOffset + 4 && quint8(a.at(AnnounceIPOffset)) == ip[0]
                && quint8(a.at(AnnounceIPOffset + 1)) == ip[1] && quint8(a.at(AnnounceIPOffset + 2)) == ip[2]
                && quint8(a.at(AnnounceIPOffset + 3)) == ip[3])
                return i;
        }
        return -1;
    }
    for (int i = 0; i < ModuleList.size(); ++i) {
        if (AnnounceIP(ModuleList.at(i)) == IP)
            return i;
    }
    return -1;
}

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
        if (!failed.isEmpty()) {
            frm_Main->GetServices().GetDialogs().Message(frm_Main, LangText(failed));
            return;
        }
        // All fields convert first; a bad one leaves the record as it was.
        BasicFieldsToRecord(fields, *rec);
        SendParamFrame(Broadcast, ParamPort, UdpCmdWriteParam, tile->DevMAC(), tile->LogInfo.UsrName,
                       tile->LogInfo.Password, rec->writePrefix());
    } catch (...) {
        // Bad numbers, addresses or MAC texts end the write without a word.
    }
}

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
    tile->SetIsRemote(true);
    tile->SetDevIP(address);
    tile->SetDevName(Text("lang_Hint_Remote") + address);
}

// --- tile actions ---------------------------------------------------------------

namespace {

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
    frm_Main->IoLink->close();
    ConnTile = tile;
    frm_Main->IoLink->open(tile->DevIP(), quint16(GPIOPort));
}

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

// --- I/O link ---------------------------------------------------------------------

void IoLinkStatePro(IoSession::LinkState State)
{
    if (!Ready())
        return;
    switch (State) {
    case IoSession::LinkState::Connecting:
        if (ConnTile)
            ConnTile->SetStateInfo(1);
        break;
    case IoSession::LinkState::Connected: {
        TKivo_IOTDev *tile = ConnTile;
        if (!tile) {
            // Its tile was deleted while the connection was being made.
            frm_Main->IoLink->close();
            return;
        }
        tile->SetStateInfo(2);
        if (!tile->IsRemote()) {
            try {
                SendParamFrame(Broadcast, ParamPort, UdpCmdReadParam, tile->DevMAC(), tile->LogInfo.UsrName,
                               tile->LogInfo.Password);
            } catch (const ESendError &e) {
                PendingSendError = QString::fromStdString(e.what());
            }
        }
        break;
    }
    case IoSession::LinkState::Closed: {
        TKivo_IOTDev *tile = ConnTile ? ConnTile.data() : frm_Main->IOTDev->FGet(LastDevIndex);
        if (tile)
            tile->SetStateInfo(0);
        break;
    }
    }
}

void IoReadStartedPro()
{
    if (!Ready() || !PendingSendError)
        return;
    const QString error = *std::exchange(PendingSendError, std::nullopt);
    frm_Main->GetServices().GetDialogs().Message(frm_Main, error);
}

void WebUpStartingPro()
{
    if (!Ready())
        return;
    // The upgrade has a connection of its own; the device gets one at a time.
    frm_Main->IoLink->close();
    ConnTile = nullptr;
}
