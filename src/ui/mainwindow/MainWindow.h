#pragma once
// The main window: device list on the left, the settings band and the I/O
// panels of the selected device on the right, a three-panel status line at
// the bottom. It owns the UDP endpoint, the client socket, the four timers
// and the image lists. Its handlers are thin; the device logic fills them.

#include "DeviceEngine.h"
#include "iopanel/IoControlArea.h"
#include "mainwindow/DeviceSidePanel.h"
#include "mainwindow/SettingsBand.h"
#include "platform/Services.h"
#include "widgets/Controls.h"
#include "widgets/FillPanel.h"
#include "widgets/VerticalScrollBox.h"
#include "widgets/CanvasWidget.h"
#include "windows/LoginDialog.h"
#include "session/ProgramSession.h"

#include <QHostAddress>
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class InputWatch;
class InputWatchSwitch;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Design sizes and places the layout routines rely on.
    static constexpr int BasicToIOTCtrlGap = 15;
    // The band and the I/O panels within the scrolled content.
    static constexpr int ContentLeft = 30;
    static constexpr int ContentTop = 6;
    static constexpr int ContentRight = 54;
    // The design's client area, status line, device column and title strip.
    static constexpr int ClientWidth = 1004;
    static constexpr int ClientHeight = 622;
    static constexpr int StatusHeight = 19;
    static constexpr int DevPanelWidth = DeviceSidePanel::Width;
    static constexpr int TitleHeight = 41;

    // Shows and drives engine, which outlives the window.
    MainWindow(ProgramSession &session, Services &services, DeviceEngine &engine, QWidget *parent = nullptr);
    // The same with an engine of the window's own, made from services.
    MainWindow(ProgramSession &session, Services &services, QWidget *parent = nullptr);
    ~MainWindow() override;

    Services &getServices() { return m_services; }
    DeviceSidePanel *deviceSide() const { return m_deviceSide; }
    // The I/O panels of the connected device; null until initIot().
    IoControlArea *ioArea() const { return m_ioArea; }
    // The engine the window shows and drives.
    DeviceEngine &engine() const { return m_engine; }
    // The inputs read again and again while "watch inputs" is checked.
    InputWatch &inputWatch() const { return *m_inputWatch; }
    // The device the basic settings and the upgrade act on.
    int currentDeviceIndex() const { return m_currentDeviceIndex; }

    // Asks for a device's credentials before its first connection; nothing
    // when the user cancels. Without a prompt no login is possible.
    using LoginPrompt = std::function<std::optional<LoginAnswer>()>;
    void setLoginPrompt(LoginPrompt prompt);

    // Stores the other language and starts the program again; false when the
    // language could not be stored.
    void setLanguageSwitch(std::function<bool()> languageSwitch) { m_languageSwitch = std::move(languageSwitch); }

    // Status panel index shows one blank followed by text.
    void stateInfo(int index, const QString &str);
    // The same with the text shortened in the middle to the panel's width; the
    // whole text in its tooltip.
    void stateInfoShortened(int index, const QString &str);
    QString stateText(int index) const;

    void initIot();
    // Window texts from the language list.
    void retranslate();
    // Device list to and from the settings file (the device side's).
    void loadDevList();
    bool saveDevList();
    // Tells the user that a change could not be written to the settings file.
    void showSaveFailure();
    // The entries the list box holds now, in list order.
    QList<DeviceListEntry> devListEntries() const;

signals:
    void aboutRequested();
    void trafficWindowRequested();
    // The upgrade window for the current device's address; without a
    // current device it keeps the address it has.
    void upgradeWindowRequested(const std::optional<QString> &address);
    // Every frame that crossed a device link, with its direction tag.
    void traffic(const QByteArray &bytes, int tag);
    // The closing steps ran: the list is saved.
    void closed();

public slots:
    // The menu's entries. The welcome entry's mark (flipped when it was
    // triggered) goes to the settings file.
    void setWelcomeScreen(bool shown);
    // Stores the other language and starts again.
    void switchLanguage();
    void showAbout();
    void openTrafficWindow();
    // The upgrade window for the current device (the menu and the band's button).
    void upgradeWebPages();
    // The I/O area's holder takes the height the area needs.
    void fitIoArea(int height);

    // Opens the UDP bindings; "port in use" in the status line on failure.
    void openUdpSvr();

    // The basic settings.
    void writeBasicSettings();
    void saveSettingsAndRestart();
    // Makes the row's device the current one and connects to it, after
    // asking for its login when it has none.
    void selectDevice(int row);

    // The I/O link's reports and the I/O panels' actions.
    void ioLinkReport(const IoSession::Report &report);
    void ioCountsChanged();
    void ioOutputsChanged();
    void ioInputsChanged();
    // Refusals are told first, link or not; the rest needs an open link.
    // Channels count from 0.
    void applyCounts(int inputs, int outputs, int pwm);
    void switchOutput(int channel);
    void setAllOutputs(IoSession::AllOutputs which);
    void setPwmDuty(int channel, int duty);
    void setPwmFrequency(int channel, int frequency);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Menu
    QMenuBar *m_menuBar = nullptr;
    QMenu *m_deviceMenu = nullptr;
    QAction *m_welcomeAction = nullptr;
    QAction *m_upgradeAction = nullptr;
    QAction *m_exitSeparator = nullptr;
    QAction *m_exitAction = nullptr;
    QAction *m_languageAction = nullptr;
    QAction *m_aboutAction = nullptr;
    QAction *m_trafficAction = nullptr;
    // Frame: the root panel holds the device column and the control
    // column side by side, the status line below them; the control column
    // holds the title strip and the scrolled settings band and I/O panels.
    FillPanel *m_rootPanel = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_statusPanels[3] = {};
    FillPanel *m_controlColumn = nullptr;
    FillPanel *m_titlePanel = nullptr;
    QLabel *m_editInfoLabel = nullptr;
    VerticalScrollBox *m_settingsScroll = nullptr;
    SettingsBand *m_settingsBand = nullptr;
    // The input panel's two pictures, the holder of the I/O area and the
    // I/O panel container, which fills the holder and reports the height it
    // needs.
    CanvasWidget *m_inputOnPicture = nullptr;
    CanvasWidget *m_inputOffPicture = nullptr;
    FillPanel *m_ioAreaPanel = nullptr;
    IoControlArea *m_ioArea = nullptr;
    PixmapList m_rowPixmaps;     // 16 px: count, ID, MAC, IP rows; all on, all off, all invert
    PixmapList m_outputPixmaps;  // 24 px: output off, output on

    MainWindow(ProgramSession &session, Services &services, DeviceEngine *engine, QWidget *parent);
    void showRefusal(IoSession::Refusal refusal);
    void connectEngine();

    // The device side (MainWindowDevices.cpp).
    bool devicesShown() const;
    void status(const char *key);
    void setLink(int index, DeviceRecord::Link link);
    void recordApplied(const DeviceParamRecord &record);
    int targetDevice();
    void ioLinkStateChanged(IoSession::LinkState state);
    void ioReadStarted();
    void uploadStarting();

    // The device the open I/O connection belongs to (its list id); none once
    // the device was deleted.
    quint64 m_connDevice = 0;
    // The read-parameters frame of a fresh connection could not be sent;
    // shown once the I/O read has gone out, so the link works meanwhile.
    std::optional<QString> m_pendingSendError;
    LoginPrompt m_loginPrompt;
    std::function<bool()> m_languageSwitch;
    // Object names, spoken names and the keyboard order of the controls.
    void nameControls();
    void describeControls();
    // Focus moves through the controls in reading order: the device column
    // top to bottom, then the settings and the I/O panels.
    void updateTabOrder();
    // Order, first control right after the window where Tab starts.
    void chainAfterWindowStart(const QList<QWidget *> &order);
    // An I/O action with no open link says so in the status line.
    bool ioLinkOpenOrSay();
    void createControls();
    void loadImageLists();
    // The closing steps, once: the list saved, the list box gone.
    void saveAndClose();

    // The device column: filter box, tiles, search and add buttons.
    DeviceSidePanel *m_deviceSide = nullptr;

    // The engine's parts this window drives: the devices the list box
    // shows; the UDP side (the endpoint with the reply time-out, the search
    // with its timers, the configuration frames); the I/O link to the
    // selected device and the web upgrade.
    DeviceList *m_devices = nullptr;
    DeviceUdpLink *m_udpLink = nullptr;
    Discovery *m_search = nullptr;
    DeviceListUpdater *m_updater = nullptr;
    DeviceConfig *m_config = nullptr;
    IoSession *m_ioLink = nullptr;
    WebUpload *m_upload = nullptr;
    // Reads the inputs of the connected device again and again while the
    // inputs panel's "watch inputs" box is checked.
    InputWatch *m_inputWatch = nullptr;
    InputWatchSwitch *m_inputWatchSwitch = nullptr;
    // The device the basic settings and the upgrade act on, and the one
    // selected before it.
    int m_currentDeviceIndex = 0;
    int m_lastDeviceIndex = 0;

    ProgramSession &m_session;
    Services &m_services;
    std::unique_ptr<DeviceEngine> m_ownEngine;
    DeviceEngine &m_engine;
    bool m_closed = false;
};



