// The main window's part in the devices: connecting to the one chosen on
// the device side, the basic settings, and what the I/O link's states and
// the search's records do to the tiles and the basic-settings panel.

#include "mainwindow/MainWindow.h"

#include "lang/StatusTexts.h"
#include "session/ProgramTexts.h"
#include "widgets/ColorScheme.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <utility>

// The window and its list box exist (not during the window's closing).
bool MainWindow::devicesShown() const
{
    return m_deviceSide && m_deviceSide->list() && m_ioArea;
}

void MainWindow::status(const char *key)
{
    stateInfo(0, langText(key));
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

// --- basic settings, save and restart ---------------------------------------------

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

void MainWindow::writeBasicSettings()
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

void MainWindow::saveSettingsAndRestart()
{
    const int index = targetDevice();
    if (index < 0)
        return;
    const DeviceRecord &device = m_devices->at(index);
    if (!m_config->saveAndRestart(device.macOrZero(), device.login))
        m_services.getDialogs().message(this, m_config->errorString());
}

// --- connecting ---------------------------------------------------------------------

void MainWindow::selectDevice(int row)
{
    if (!devicesShown() || !m_devices->isValidIndex(row))
        return;
    m_lastDeviceIndex = m_currentDeviceIndex;
    m_currentDeviceIndex = row;
    m_settingsBand->clearFields();
    const DeviceRecord &device = m_devices->at(row);
    const quint64 id = device.id;
    const bool remote = device.remote;
    m_settingsBand->setDeviceWritable(!remote);
    if (!remote && !device.login.isLog) {
        const std::optional<LoginAnswer> answer = m_loginPrompt ? m_loginPrompt() : std::nullopt;
        // Datagrams and socket events ran while the window was up: the
        // device may be gone or have moved.
        row = m_devices->indexOfId(id);
        if (!answer || row < 0)
            return;
        m_devices->update(row, [&answer](DeviceRecord &r) {
            strToFixedBuf(r.login.usrName, ansiPass(answer->userName));
            strToFixedBuf(r.login.password, ansiPass(answer->password));
        });
    }
    m_ioLink->close();
    m_connDevice = id;
    m_ioLink->open(m_devices->at(row).addressText(), quint16(m_session.gpioPort()));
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
