#include "logic/untIOTFrmPro.h"

#include "devices/untIOTDevList.h"
#include "iopanel/untIOTCtrl.h"
#include "session/ProgramTexts.h"
#include "protocol/untCheckSum.h"
#include "protocol/untDevParam.h"
#include "protocol/untIOTNetCtrl.h"
#include "shell/frmMain.h"
#include "session/ProgramSettings.h"
#include "windows/frmLog.h"
#include "windows/frmTest.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <utility>

int NowDevIndex = 0;
int LastDevIndex = 0;

namespace {

// The device the open I/O connection belongs to (its list id); none once
// the device was deleted.
quint64 ConnDevice = 0;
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

DeviceList &Devices()
{
    return *frm_Main->Devices;
}

void Status(const char *key)
{
    frm_Main->StateInfo(0, Text(key));
}

void SetLink(int index, DeviceRecord::Link link)
{
    Devices().update(index, [link](DeviceRecord &r) { r.link = link; });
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
    ConnDevice = 0;
    PendingSendError.reset();
}

void SetLoginPrompt(std::function<void()> Prompt)
{
    LoginPrompt = std::move(Prompt);
}

// --- search and datagrams ------------------------------------------------------

void RecordAppliedPro(const TUDP_Dev_Param_Recd &Record)
{
    if (!Ready())
        return;
    // Any record arriving while the link is up fills the panel.
    if (frm_Main->IoLink->isConnected()) {
        ShowBasicFields(Record);
        Status("lang_Hint_BeenRead");
    }
}

// --- basic settings, save and restart, remote devices ---------------------------

namespace {

// The device the basic settings act on: selected and logged in.
int TargetDevice()
{
    const int index = NowDevIndex;
    if (!Devices().isValidIndex(index) || !Devices().at(index).login.IsLog) {
        Status("lang_Hint_NoTargetDev");
        return -1;
    }
    return index;
}

} // namespace

void SetBasicPro()
{
    const int index = TargetDevice();
    if (index < 0)
        return;
    const DeviceRecord &device = Devices().at(index);
    if (!device.parameters)
        return;
    TUDP_Dev_Param_Recd written = *device.parameters;
    const DeviceConfig::WriteResult result =
        frm_Main->Config->writeBasicSettings(device.macOrZero(), device.login, ReadBasicFields(), written);
    // The record keeps the values asked of the device; the tile shows what
    // the device reports.
    Devices().storeParameters(index, written);
    // Bad numbers, addresses or MAC texts and a failed send end the write
    // without a word; a failed check says which.
    if (result.kind == DeviceConfig::WriteResult::Refused)
        frm_Main->GetServices().GetDialogs().Message(frm_Main, LangText(result.refusalKey));
}

void UDPSavePro()
{
    const int index = TargetDevice();
    if (index < 0)
        return;
    const DeviceRecord &device = Devices().at(index);
    if (!frm_Main->Config->saveAndRestart(device.macOrZero(), device.login))
        frm_Main->GetServices().GetDialogs().Message(frm_Main, frm_Main->Config->errorString());
}

void AddRemotePro()
{
    QString address = QStringLiteral("192.168.0.66");
    if (!frm_Main->GetServices().GetDialogs().InputQuery(frm_Main, Text("lang_Hint_AddRemote"),
                                                         Text("lang_Hint_InputRemoteIP"), &address))
        return;
    address = RemoveBlanks(address);
    DeviceRecord r = Devices().newRecord();
    r.remote = true;
    r.address = address;
    r.name = Text("lang_Hint_Remote") + address;
    Devices().add(std::move(r));
}

// --- tile actions ---------------------------------------------------------------

namespace {

void SelectAndConnect(int ItemIndex)
{
    LastDevIndex = NowDevIndex;
    NowDevIndex = ItemIndex;
    ClearBasicFields();
    if (!Devices().isValidIndex(ItemIndex))
        return;
    const DeviceRecord &device = Devices().at(ItemIndex);
    const quint64 id = device.id;
    const bool remote = device.remote;
    frm_Main->btn_SetBasic->setEnabled(!remote);
    frm_Main->btn_UDP_Save->setEnabled(!remote);
    if (!remote && !device.login.IsLog) {
        if (LoginPrompt)
            LoginPrompt();
        else if (frm_Log)
            frm_Log->exec();
        // Datagrams and socket events ran while the window was up: the
        // device may be gone or have moved.
        ItemIndex = Devices().indexOfId(id);
        if (!LogOK || ItemIndex < 0)
            return;
        Devices().update(ItemIndex, [](DeviceRecord &r) {
            StrToFixedBuf(r.login.UsrName, AnsiPass(LogUsrName));
            StrToFixedBuf(r.login.Password, AnsiPass(LogPassword));
        });
    }
    frm_Main->IoLink->close();
    ConnDevice = id;
    frm_Main->IoLink->open(Devices().at(ItemIndex).addressText(), quint16(GPIOPort));
}

void OpenWebPage(const DeviceRecord &device)
{
    QString host;
    int port = 80;
    if (device.remote) {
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
        host = device.addressText();
    } else {
        if (device.parameters)
            port = device.parameters->httpPort();
        host = RemoveBlanks(device.addressText());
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
    if (!Ready() || !Devices().isValidIndex(ItemIndex))
        return;
    switch (Tag) {
    case TKivo_IOTDev::TagBack:
    case TKivo_IOTDev::TagRefresh:
        SelectAndConnect(ItemIndex);
        break;
    case TKivo_IOTDev::TagOpenURL:
        OpenWebPage(Devices().at(ItemIndex));
        break;
    case TKivo_IOTDev::TagRestart: {
        // A restart that cannot be sent has no further effect.
        const DeviceRecord &device = Devices().at(ItemIndex);
        frm_Main->Config->restart(device.macOrZero(), device.login);
        break;
    }
    case TKivo_IOTDev::TagDelete:
        if (frm_Main->GetServices().GetDialogs().YesNo(frm_Main, Text("lang_Hint_MsgDevDelInfo")))
            Devices().remove(ItemIndex);
        break;
    default:
        break;
    }
}

// --- I/O link ---------------------------------------------------------------------

void IoLinkStatePro(IoSession::LinkState State)
{
    if (!Ready())
        return;
    const int connected = Devices().indexOfId(ConnDevice);
    switch (State) {
    case IoSession::LinkState::Connecting:
        SetLink(connected, DeviceRecord::Link::Connecting);
        break;
    case IoSession::LinkState::Connected: {
        if (connected < 0) {
            // Its device was deleted while the connection was being made.
            frm_Main->IoLink->close();
            return;
        }
        SetLink(connected, DeviceRecord::Link::Connected);
        const DeviceRecord &device = Devices().at(connected);
        // Reported after the I/O read went out: the link works without it.
        if (!device.remote && !frm_Main->Config->readParameters(device.macOrZero(), device.login))
            PendingSendError = frm_Main->Config->errorString();
        break;
    }
    case IoSession::LinkState::Closed:
        SetLink(connected >= 0 ? connected : LastDevIndex, DeviceRecord::Link::Disconnected);
        break;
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
    ConnDevice = 0;
}
