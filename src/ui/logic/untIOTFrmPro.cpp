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
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <utility>

int NowDevIndex = 0;
int LastDevIndex = 0;

namespace {

// The tile the open I/O connection belongs to; gone when the tile is deleted.
QPointer<TKivo_IOTDev> ConnTile;
// The read-parameters frame of a fresh connection could not be sent; shown
// once the I/O read has gone out, so the link works meanwhile.
std::optional<QString> PendingSendError;
std::function<void()> LoginPrompt;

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

void ShowDevNum()
{
    frm_Main->StateInfo(1, Text("lang_Hint_DevNum") + QString::number(frm_Main->IOTDev->Count()));
}

TKivo_IOTDev *NewTile()
{
    frm_Main->IOTDev->IOT_Add();
    return frm_Main->IOTDev->FGet(frm_Main->IOTDev->Count() - 1);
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

} // namespace

void ResetIOTFrmPro()
{
    NowDevIndex = 0;
    LastDevIndex = 0;
    ConnTile = nullptr;
    PendingSendError.reset();
}

void SetLoginPrompt(std::function<void()> Prompt)
{
    LoginPrompt = std::move(Prompt);
}

// --- search and datagrams ------------------------------------------------------

void SearchStartingPro()
{
    if (!Ready())
        return;
    // Remote devices and the saved list go too; the search finds anew.
    frm_Main->IOTDev->IOT_Clear();
    frm_Main->IoLink->close();
    frm_Main->StateInfo(1, Text("lang_Hint_DevNum") + QLatin1Char('0'));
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

void RecordReceivedPro(const QString &PeerIP, const TUDP_Dev_Param_Recd &Record, const TBuf6 &AnnouncedMAC)
{
    if (!Ready())
        return;
    TKivo_IOTDev *tile = frm_Main->IOTDev->FGet(TileIndexByIP(PeerIP));
    if (!tile)
        tile = NewTile();
    tile->SetAndDisplayParam(std::make_unique<TUDP_Dev_Param_Recd>(Record), PeerIP, AnnouncedMAC);
    tile->LogInfo.IsLog = true;
    ShowDevNum();
    // Any record arriving while the link is up fills the panel.
    if (frm_Main->IoLink->isConnected()) {
        ShowBasicFields(*tile->PDevParam());
        Status("lang_Hint_BeenRead");
    }
}

void PasswordRejectedPro(const QString &PeerIP, const std::optional<TBuf6> &AnnouncedMAC)
{
    if (!Ready())
        return;
    if (TKivo_IOTDev *tile = frm_Main->IOTDev->FGet(TileIndexByIP(PeerIP))) {
        tile->LogInfo.IsLog = false;
        frm_Main->IoLink->close();
        tile->SetStateInfo(3);
    } else if (AnnouncedMAC) {
        TKivo_IOTDev *fresh = NewTile();
        fresh->SetDevMAC(*AnnouncedMAC);
        fresh->SetDevIP(PeerIP);
        fresh->SetStateInfo(3);
    }
    Status("lang_Hint_PswdErr");
}

void ModuleFoundPro(const QString &PeerIP, const std::optional<QString> &Name, const std::optional<TBuf6> &MAC)
{
    if (!Ready())
        return;
    TKivo_IOTDev *tile = NewTile();
    tile->SetIsRemote(true);
    tile->SetDevIP(PeerIP);
    // A reply cut short keeps what it had: the address, then the name.
    if (!Name)
        return;
    tile->SetDevName(*Name);
    if (!MAC)
        return;
    tile->SetDevMAC(*MAC);
    ShowDevNum();
}

// --- basic settings, save and restart, remote devices ---------------------------

void SetBasicPro()
{
    TKivo_IOTDev *tile = frm_Main->IOTDev->FGet(NowDevIndex);
    if (!tile || !tile->LogInfo.IsLog) {
        Status("lang_Hint_NoTargetDev");
        return;
    }
    TUDP_Dev_Param_Recd *rec = tile->PDevParam();
    if (!rec)
        return;
    const DeviceConfig::WriteResult result =
        frm_Main->Config->writeBasicSettings(tile->DevMAC(), tile->LogInfo, ReadBasicFields(), *rec);
    // Bad numbers, addresses or MAC texts and a failed send end the write
    // without a word; a failed check says which.
    if (result.kind == DeviceConfig::WriteResult::Refused)
        frm_Main->GetServices().GetDialogs().Message(frm_Main, LangText(result.refusalKey));
}

void UDPSavePro()
{
    TKivo_IOTDev *tile = frm_Main->IOTDev->FGet(NowDevIndex);
    if (!tile || !tile->LogInfo.IsLog) {
        Status("lang_Hint_NoTargetDev");
        return;
    }
    if (!frm_Main->Config->saveAndRestart(tile->DevMAC(), tile->LogInfo))
        frm_Main->GetServices().GetDialogs().Message(frm_Main, frm_Main->Config->errorString());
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
            // A restart that cannot be sent has no further effect.
            frm_Main->Config->restart(tile->DevMAC(), tile->LogInfo);
            break;
        case TKivo_IOTDev::TagDelete:
            if (frm_Main->GetServices().GetDialogs().YesNo(frm_Main, Text("lang_Hint_MsgDevDelInfo")))
                frm_Main->IOTDev->DelItem(ItemIndex);
            break;
        default:
            break;
        }
    } catch (const EConvertError &) {
        // Credentials that do not convert end the action.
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
        // Reported after the I/O read went out: the link works without it.
        if (!tile->IsRemote() && !frm_Main->Config->readParameters(tile->DevMAC(), tile->LogInfo))
            PendingSendError = frm_Main->Config->errorString();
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
