// The main window's device side: what a tile click does, the basic settings
// and remote devices, and what the I/O link's states and the search's
// records do to the tiles and the basic-settings panel.

#include "mainwindow/MainWindow.h"

#include "assets/Assets.h"
#include "platform/ArpCache.h"
#include "lang/StatusTexts.h"
#include "session/ProgramTexts.h"
#include "widgets/ColorScheme.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <utility>

// The window and its list box exist (not during the window's closing).
bool MainWindow::devicesShown() const
{
    return m_deviceList && m_ioArea;
}

void MainWindow::status(const char *key)
{
    stateInfo(0, langText(key));
}

void MainWindow::watchAddressMarks()
{
    const QSize badge(16, 16);
    m_deviceList->m_addressMarkPictures = {assetPixmap(QStringLiteral("addr_conflict16"), badge),
                                   assetPixmap(QStringLiteral("addr_offsubnet16"), badge)};
    m_deviceList->model().setLocalInterfaces(m_services.localInterfaces());
    // Cards and their addresses may have changed since the last search.
    connect(m_search, &Discovery::searchStarting, this,
            [this] { m_deviceList->model().setLocalInterfaces(m_services.localInterfaces()); });
    // Said after each record and when the search ends: the read loop's
    // sending texts take the line between records.
    const auto sayConflicts = [this] {
        if (const int conflicts = m_deviceList ? m_deviceList->model().conflictCount() : 0; conflicts > 0)
            stateInfo(0, langText("lang_Hint_AddrConflicts").arg(conflicts));
    };
    connect(m_updater, &DeviceListUpdater::recordApplied, this, sayConflicts);
    connect(m_search, &Discovery::searchingChanged, this, [sayConflicts](bool searching) {
        if (!searching)
            sayConflicts();
    });
}

void MainWindow::setLink(int index, DeviceRecord::Link link)
{
    m_devices->update(index, [link](DeviceRecord &r) { r.link = link; });
}

void MainWindow::setLoginPrompt(LoginPrompt prompt)
{
    m_loginPrompt = std::move(prompt);
}

void MainWindow::recordApplied(const DeviceParamRecord &record)
{
    if (!devicesShown())
        return;
    // Any record arriving while the link is up fills the panel.
    if (m_ioLink->isConnected()) {
        m_settingsBand->showRecord(record);
        status("lang_Hint_BeenRead");
    }
}

// --- basic settings, save and restart, remote devices ---------------------------

int MainWindow::targetDevice()
{
    // The selected device, logged in.
    const int index = m_currentDeviceIndex;
    if (!m_devices->isValidIndex(index) || !m_devices->at(index).login.isLog) {
        status("lang_Hint_NoTargetDev");
        return -1;
    }
    return index;
}

void MainWindow::btnSetBasicClick()
{
    const int index = targetDevice();
    if (index < 0)
        return;
    const DeviceRecord &device = m_devices->at(index);
    if (!device.parameters)
        return;
    DeviceParamRecord written = *device.parameters;
    const DeviceConfig::WriteResult result =
        m_config->writeBasicSettings(device.macOrZero(), device.login, m_settingsBand->fields(), written);
    // The record keeps the values asked of the device; the tile shows what
    // the device reports.
    m_devices->storeParameters(index, written);
    // Bad numbers, addresses or MAC texts and a failed send end the write
    // without a word; a failed check says which.
    if (result.kind == DeviceConfig::WriteResult::Refused)
        m_services.getDialogs().message(this, langText(statusTextKey(result.refusal)));
}

void MainWindow::btnUdpSaveClick()
{
    const int index = targetDevice();
    if (index < 0)
        return;
    const DeviceRecord &device = m_devices->at(index);
    if (!m_config->saveAndRestart(device.macOrZero(), device.login))
        m_services.getDialogs().message(this, m_config->errorString());
}

void MainWindow::btnAddDevClick()
{
    QString address = QStringLiteral("192.168.0.66");
    if (!m_services.getDialogs().inputQuery(this, langText("lang_Hint_AddRemote"), langText("lang_Hint_InputRemoteIP"),
                                           &address))
        return;
    address = removeBlanks(address);
    DeviceRecord r = m_devices->newRecord();
    r.remote = true;
    r.address = address;
    r.name = langText("lang_Hint_Remote") + address;
    m_devices->add(std::move(r));
}

// --- tile actions ---------------------------------------------------------------

void MainWindow::selectAndConnect(int itemIndex)
{
    m_lastDeviceIndex = m_currentDeviceIndex;
    m_currentDeviceIndex = itemIndex;
    m_settingsBand->clearFields();
    if (!m_devices->isValidIndex(itemIndex))
        return;
    const DeviceRecord &device = m_devices->at(itemIndex);
    const quint64 id = device.id;
    const bool remote = device.remote;
    m_settingsBand->setDeviceWritable(!remote);
    if (!remote && !device.login.isLog) {
        const std::optional<LoginAnswer> answer = m_loginPrompt ? m_loginPrompt() : std::nullopt;
        // Datagrams and socket events ran while the window was up: the
        // device may be gone or have moved.
        itemIndex = m_devices->indexOfId(id);
        if (!answer || itemIndex < 0)
            return;
        m_devices->update(itemIndex, [&answer](DeviceRecord &r) {
            strToFixedBuf(r.login.usrName, ansiPass(answer->userName));
            strToFixedBuf(r.login.password, ansiPass(answer->password));
        });
    }
    m_ioLink->close();
    m_connDevice = id;
    m_ioLink->open(m_devices->at(itemIndex).addressText(), quint16(m_session.gpioPort()));
}

void MainWindow::openWebPage(const DeviceRecord &device)
{
    QString host;
    int port = 80;
    if (device.remote) {
        QString typed = QStringLiteral("80");
        if (!m_services.getDialogs().inputQuery(this, QStringLiteral("远程设备Http端口"), QStringLiteral("请输入Http端口"),
                                               &typed))
            return;
        bool ok = false;
        port = typed.trimmed().toInt(&ok, 10);
        if (!ok || port < 1 || port > 65535) {
            status("lang_Hint_HttpPortErr");
            return;
        }
        host = device.addressText();
    } else {
        if (device.parameters)
            port = device.parameters->httpPort();
        host = removeBlanks(device.addressText());
    }
    // Built from its parts: nothing typed or received becomes a command.
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host, QUrl::StrictMode);
    url.setPort(port);
    url.setPath(QStringLiteral("/"));
    if (!url.isValid() || url.host().isEmpty()) {
        status("lang_Hint_AddressErr");
        return;
    }
    ArpCache::flush(m_services.getShell());
    m_services.getShell().openUrl(url.toString());
}

void MainWindow::onIotDevClick(int itemIndex, int tag)
{
    if (!devicesShown() || !m_devices->isValidIndex(itemIndex))
        return;
    switch (tag) {
    case DeviceTile::TagBack:
    case DeviceTile::TagRefresh:
        selectAndConnect(itemIndex);
        break;
    case DeviceTile::TagOpenURL:
        openWebPage(m_devices->at(itemIndex));
        break;
    case DeviceTile::TagRestart: {
        // A restart that cannot be sent has no further effect.
        const DeviceRecord &device = m_devices->at(itemIndex);
        m_config->restart(device.macOrZero(), device.login);
        break;
    }
    case DeviceTile::TagDelete:
        if (m_services.getDialogs().yesNo(this, langText("lang_Hint_MsgDevDelInfo")))
            m_devices->remove(itemIndex);
        break;
    default:
        break;
    }
}

// --- I/O link ---------------------------------------------------------------------

void MainWindow::ioLinkStateChanged(IoSession::LinkState state)
{
    if (!devicesShown())
        return;
    const int connected = m_devices->indexOfId(m_connDevice);
    switch (state) {
    case IoSession::LinkState::Connecting:
        setLink(connected, DeviceRecord::Link::Connecting);
        break;
    case IoSession::LinkState::Connected: {
        if (connected < 0) {
            // Its device was deleted while the connection was being made.
            m_ioLink->close();
            return;
        }
        setLink(connected, DeviceRecord::Link::Connected);
        const DeviceRecord &device = m_devices->at(connected);
        // Reported after the I/O read went out: the link works without it.
        if (!device.remote && !m_config->readParameters(device.macOrZero(), device.login))
            m_pendingSendError = m_config->errorString();
        break;
    }
    case IoSession::LinkState::Closed:
        setLink(connected >= 0 ? connected : m_lastDeviceIndex, DeviceRecord::Link::Disconnected);
        break;
    }
}

void MainWindow::ioReadStarted()
{
    if (!devicesShown() || !m_pendingSendError)
        return;
    const QString error = *std::exchange(m_pendingSendError, std::nullopt);
    m_services.getDialogs().message(this, error);
}

void MainWindow::uploadStarting()
{
    if (!devicesShown())
        return;
    // The upgrade has a connection of its own; the device gets one at a time.
    m_ioLink->close();
    m_connDevice = 0;
}
