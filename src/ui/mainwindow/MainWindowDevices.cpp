// The main window's device side: what a tile click does, the basic settings
// and remote devices, and what the I/O link's states and the search's
// records do to the tiles and the basic-settings panel.

#include "mainwindow/MainWindow.h"

#include "assets/untAssets.h"
#include "session/ProgramSettings.h"
#include "session/ProgramTexts.h"
#include "widgets/ColorScheme.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <utility>

// The window and its list box exist (not during the window's closing).
bool MainWindow::DevicesShown() const
{
    return IOTDev && IOTCtrl;
}

void MainWindow::Status(const char *key)
{
    StateInfo(0, LangText(key));
}

void MainWindow::WatchAddressMarks()
{
    const QSize badge(16, 16);
    IOTDev->AddressMarkPictures = {AssetPixmap(QStringLiteral("addr_conflict16"), badge),
                                   AssetPixmap(QStringLiteral("addr_offsubnet16"), badge)};
    IOTDev->Model().setLocalInterfaces(FServices.LocalInterfaces());
    // Cards and their addresses may have changed since the last search.
    connect(Search, &Discovery::searchStarting, this,
            [this] { IOTDev->Model().setLocalInterfaces(FServices.LocalInterfaces()); });
    // Said after each record and when the search ends: the read loop's
    // sending texts take the line between records.
    const auto sayConflicts = [this] {
        if (const int conflicts = IOTDev ? IOTDev->Model().conflictCount() : 0; conflicts > 0)
            StateInfo(0, LangText("lang_Hint_AddrConflicts").arg(conflicts));
    };
    connect(Updater, &DeviceListUpdater::recordApplied, this, sayConflicts);
    connect(Search, &Discovery::searchingChanged, this, [sayConflicts](bool searching) {
        if (!searching)
            sayConflicts();
    });
}

void MainWindow::SetLink(int index, DeviceRecord::Link link)
{
    Devices->update(index, [link](DeviceRecord &r) { r.link = link; });
}

void MainWindow::SetLoginPrompt(LoginPrompt prompt)
{
    FLoginPrompt = std::move(prompt);
}

// --- basic-settings panel -------------------------------------------------------

TBasicFields MainWindow::ReadBasicFields() const
{
    TBasicFields f;
    f.UPNP = lbledt_UPNP->text();
    f.Http = lbledt_Http->text();
    f.DevID = lbledt_DevID->text();
    f.DevType = lbledt_DevType->text();
    f.User = lbledt_User->text();
    f.PSD = lbledt_PSD->text();
    f.DevName = lbledt_DevName->text();
    f.MAC = lbledt_MAC->text();
    f.IPType = cbb_IPType->currentIndex();
    f.StaticIP = lbledt_StaticIP->text();
    f.Gateway = lbledt_Gateway->text();
    f.Mask = lbledt_Mask->text();
    return f;
}

void MainWindow::ShowBasicFields(const TUDP_Dev_Param_Recd &rec)
{
    const TBasicFields f = RecordToBasicFields(rec);
    lbledt_UPNP->setText(f.UPNP);
    lbledt_Http->setText(f.Http);
    lbledt_DevID->setText(f.DevID);
    lbledt_DevType->setText(f.DevType);
    lbledt_User->setText(f.User);
    lbledt_PSD->setText(f.PSD);
    lbledt_DevName->setText(f.DevName);
    lbledt_MAC->setText(f.MAC);
    cbb_IPType->setCurrentIndex(f.IPType);
    lbledt_StaticIP->setText(f.StaticIP);
    lbledt_Gateway->setText(f.Gateway);
    lbledt_Mask->setText(f.Mask);
    UpdateIPTypeFields();
}

void MainWindow::UpdateIPTypeFields()
{
    // Item 0 (DHCP) greys the three address edits; their texts stay.
    const bool dhcp = cbb_IPType->currentIndex() == 0;
    const QColor color = dhcp ? ColorScheme::current().color(ColorScheme::Role::DimmedText)
                              : QApplication::palette().color(QPalette::Active, QPalette::WindowText);
    for (TLabeledEdit *edit : {lbledt_StaticIP, lbledt_Gateway, lbledt_Mask}) {
        edit->setEnabled(!dhcp);
        SetFontColor(edit, color);
    }
}

void MainWindow::ClearBasicFields()
{
    for (TLabeledEdit *edit : pnl_Basic_Data->findChildren<TLabeledEdit *>(Qt::FindDirectChildrenOnly))
        edit->clear();
}

void MainWindow::RecordApplied(const TUDP_Dev_Param_Recd &Record)
{
    if (!DevicesShown())
        return;
    // Any record arriving while the link is up fills the panel.
    if (IoLink->isConnected()) {
        ShowBasicFields(Record);
        Status("lang_Hint_BeenRead");
    }
}

// --- basic settings, save and restart, remote devices ---------------------------

int MainWindow::TargetDevice()
{
    // The selected device, logged in.
    const int index = NowDevIndex;
    if (!Devices->isValidIndex(index) || !Devices->at(index).login.IsLog) {
        Status("lang_Hint_NoTargetDev");
        return -1;
    }
    return index;
}

void MainWindow::btn_SetBasicClick()
{
    const int index = TargetDevice();
    if (index < 0)
        return;
    const DeviceRecord &device = Devices->at(index);
    if (!device.parameters)
        return;
    TUDP_Dev_Param_Recd written = *device.parameters;
    const DeviceConfig::WriteResult result =
        Config->writeBasicSettings(device.macOrZero(), device.login, ReadBasicFields(), written);
    // The record keeps the values asked of the device; the tile shows what
    // the device reports.
    Devices->storeParameters(index, written);
    // Bad numbers, addresses or MAC texts and a failed send end the write
    // without a word; a failed check says which.
    if (result.kind == DeviceConfig::WriteResult::Refused)
        FServices.GetDialogs().Message(this, LangText(result.refusalKey));
}

void MainWindow::btn_UDP_SaveClick()
{
    const int index = TargetDevice();
    if (index < 0)
        return;
    const DeviceRecord &device = Devices->at(index);
    if (!Config->saveAndRestart(device.macOrZero(), device.login))
        FServices.GetDialogs().Message(this, Config->errorString());
}

void MainWindow::btn_AddDevClick()
{
    QString address = QStringLiteral("192.168.0.66");
    if (!FServices.GetDialogs().InputQuery(this, LangText("lang_Hint_AddRemote"), LangText("lang_Hint_InputRemoteIP"),
                                           &address))
        return;
    address = RemoveBlanks(address);
    DeviceRecord r = Devices->newRecord();
    r.remote = true;
    r.address = address;
    r.name = LangText("lang_Hint_Remote") + address;
    Devices->add(std::move(r));
}

// --- tile actions ---------------------------------------------------------------

void MainWindow::SelectAndConnect(int ItemIndex)
{
    LastDevIndex = NowDevIndex;
    NowDevIndex = ItemIndex;
    ClearBasicFields();
    if (!Devices->isValidIndex(ItemIndex))
        return;
    const DeviceRecord &device = Devices->at(ItemIndex);
    const quint64 id = device.id;
    const bool remote = device.remote;
    btn_SetBasic->setEnabled(!remote);
    btn_UDP_Save->setEnabled(!remote);
    if (!remote && !device.login.IsLog) {
        const std::optional<TLoginAnswer> answer = FLoginPrompt ? FLoginPrompt() : std::nullopt;
        // Datagrams and socket events ran while the window was up: the
        // device may be gone or have moved.
        ItemIndex = Devices->indexOfId(id);
        if (!answer || ItemIndex < 0)
            return;
        Devices->update(ItemIndex, [&answer](DeviceRecord &r) {
            StrToFixedBuf(r.login.UsrName, AnsiPass(answer->UserName));
            StrToFixedBuf(r.login.Password, AnsiPass(answer->Password));
        });
    }
    IoLink->close();
    FConnDevice = id;
    IoLink->open(Devices->at(ItemIndex).addressText(), quint16(GPIOPort));
}

void MainWindow::OpenWebPage(const DeviceRecord &device)
{
    QString host;
    int port = 80;
    if (device.remote) {
        QString typed = QStringLiteral("80");
        if (!FServices.GetDialogs().InputQuery(this, QStringLiteral("远程设备Http端口"), QStringLiteral("请输入Http端口"),
                                               &typed))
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
    FServices.GetShell().OpenURL(url.toString());
}

void MainWindow::OnIOTDevClick(int ItemIndex, int Tag)
{
    if (!DevicesShown() || !Devices->isValidIndex(ItemIndex))
        return;
    switch (Tag) {
    case TKivo_IOTDev::TagBack:
    case TKivo_IOTDev::TagRefresh:
        SelectAndConnect(ItemIndex);
        break;
    case TKivo_IOTDev::TagOpenURL:
        OpenWebPage(Devices->at(ItemIndex));
        break;
    case TKivo_IOTDev::TagRestart: {
        // A restart that cannot be sent has no further effect.
        const DeviceRecord &device = Devices->at(ItemIndex);
        Config->restart(device.macOrZero(), device.login);
        break;
    }
    case TKivo_IOTDev::TagDelete:
        if (FServices.GetDialogs().YesNo(this, LangText("lang_Hint_MsgDevDelInfo")))
            Devices->remove(ItemIndex);
        break;
    default:
        break;
    }
}

// --- I/O link ---------------------------------------------------------------------

void MainWindow::IoLinkStateChanged(IoSession::LinkState State)
{
    if (!DevicesShown())
        return;
    const int connected = Devices->indexOfId(FConnDevice);
    switch (State) {
    case IoSession::LinkState::Connecting:
        SetLink(connected, DeviceRecord::Link::Connecting);
        break;
    case IoSession::LinkState::Connected: {
        if (connected < 0) {
            // Its device was deleted while the connection was being made.
            IoLink->close();
            return;
        }
        SetLink(connected, DeviceRecord::Link::Connected);
        const DeviceRecord &device = Devices->at(connected);
        // Reported after the I/O read went out: the link works without it.
        if (!device.remote && !Config->readParameters(device.macOrZero(), device.login))
            FPendingSendError = Config->errorString();
        break;
    }
    case IoSession::LinkState::Closed:
        SetLink(connected >= 0 ? connected : LastDevIndex, DeviceRecord::Link::Disconnected);
        break;
    }
}

void MainWindow::IoReadStarted()
{
    if (!DevicesShown() || !FPendingSendError)
        return;
    const QString error = *std::exchange(FPendingSendError, std::nullopt);
    FServices.GetDialogs().Message(this, error);
}

void MainWindow::UploadStarting()
{
    if (!DevicesShown())
        return;
    // The upgrade has a connection of its own; the device gets one at a time.
    IoLink->close();
    FConnDevice = 0;
}
