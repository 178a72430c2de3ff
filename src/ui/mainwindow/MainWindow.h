#pragma once
// The main window: device list on the left, the settings band and the I/O
// panels of the selected device on the right, a three-panel status line at
// the bottom. It owns the UDP endpoint, the client socket, the four timers
// and the image lists. Its handlers are thin; the device logic fills them.

#include "DeviceEngine.h"
#include "devices/DeviceListView.h"
#include "iopanel/IoControlArea.h"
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
class QLineEdit;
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
    // The filter box above the device list, and its distance to the list.
    static constexpr int FilterHeight = 26;
    static constexpr int FilterGap = 4;
    // The design's client area, status line, device column and title strip.
    static constexpr int ClientWidth = 1004;
    static constexpr int ClientHeight = 622;
    static constexpr int StatusHeight = 19;
    static constexpr int DevPanelWidth = 320;
    static constexpr int TitleHeight = 41;
    // The device column's margins, list width and the gap to its buttons.
    static constexpr int DevColumnMargin = 12;
    static constexpr int DevColumnBottom = 13;
    static constexpr int DevListWidth = 295;
    static constexpr int DevListToButtons = 13;

    // Shows and drives engine, which outlives the window.
    MainWindow(ProgramSession &session, Services &services, DeviceEngine &engine, QWidget *parent = nullptr);
    // The same with an engine of the window's own, made from services.
    MainWindow(ProgramSession &session, Services &services, QWidget *parent = nullptr);
    ~MainWindow() override;

    Services &getServices() { return m_services; }

    // Asks for a device's credentials before its first connection; nothing
    // when the user cancels. Without a prompt no login is possible.
    using LoginPrompt = std::function<std::optional<LoginAnswer>()>;
    void setLoginPrompt(LoginPrompt prompt);

    // Stores the other language and starts the program again; false when the
    // language could not be stored.
    void setLanguageSwitch(std::function<bool()> languageSwitch) { m_languageSwitch = std::move(languageSwitch); }

    // The device the basic settings and the upgrade act on, and the one
    // selected before it.
    int m_currentDeviceIndex = 0;
    int m_lastDeviceIndex = 0;

    // Status panel Index := one blank followed by Str.
    void stateInfo(int index, const QString &str);
    // The same with Str shortened in the middle to the panel's width; the
    // whole text in its tooltip.
    void stateInfoShortened(int index, const QString &str);
    QString stateText(int index) const;

    void initIot();
    // Address conflicts and devices outside this PC's subnets: the tiles'
    // marks follow the network cards, the status line counts conflicts.
    void watchAddressMarks();
    // Window texts from the language list.
    void retranslate();
    // Device list to and from the settings file.
    void loadDevList();
    bool saveDevList();
    // Tells the user that a change could not be written to the settings file.
    void showSaveFailure();
    // The entries the list box holds now, in list order.
    QList<DeviceListEntry> devListEntries() const;

    // Device menu: the device list to and from a file.
    QAction *m_exportListAction = nullptr;
    QAction *m_importListAction = nullptr;
    // Device menu: the basic settings for the selected devices.
    QAction *m_batchSettingsAction = nullptr;

    // Frame
    CanvasWidget *m_inputOnPicture = nullptr;
    CanvasWidget *m_inputOffPicture = nullptr;
    QPushButton *m_searchButton = nullptr;
    QPushButton *m_addDeviceButton = nullptr;
    FillPanel *m_ioAreaPanel = nullptr;

    // The device list box and the I/O panel container, which fills
    // m_ioAreaPanel and reports the height it needs.
    DeviceListView *m_deviceList = nullptr;
    IoControlArea *m_ioArea = nullptr;
    // Narrows the device list to the devices whose name, MAC or address
    // holds what is typed.
    QLineEdit *m_filterEdit = nullptr;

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
    PixmapList m_devicePixmaps;    // 24 px: device, collapsed, expanded
    PixmapList m_rowPixmaps;  // 16 px: count, ID, MAC, IP rows; all on, all off, all invert
    PixmapList m_outputPixmaps;     // 24 px: output off, output on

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

    // The search, the basic settings and the tile actions.
    void btnSearchClick();
    void btnAddDevClick();
    void btnSetBasicClick();
    void btnUdpSaveClick();
    void onIotDevClick(int itemIndex, int tag);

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

    // The device list to a file, and a file merged into it (MainWindowListFile.cpp).
    void exportDevListClick();
    void importDevListClick();
    // The dialog that writes basic settings to these devices (MainWindowBatch.cpp).
    void openBatchSettings(const QList<quint64> &ids);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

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
    FillPanel *m_devicePanel = nullptr;
    FillPanel *m_controlColumn = nullptr;
    FillPanel *m_titlePanel = nullptr;
    QLabel *m_editInfoLabel = nullptr;
    VerticalScrollBox *m_settingsScroll = nullptr;
    SettingsBand *m_settingsBand = nullptr;

    void applyIconColours();
    void retranslateFilter();
    void createListFileMenu();
    void retranslateListFileMenu();
    void createBatchMenu();
    void connectBatchMenu();
    void retranslateBatchMenu();
    // The entry is enabled with one or more devices selected.
    void updateBatchMenu();
    MainWindow(ProgramSession &session, Services &services, DeviceEngine *engine, QWidget *parent);
    void showRefusal(IoSession::Refusal refusal);
    void connectEngine();
    // A search frame that could not leave: with no network up a clear text
    // in the status line, any other failure as the socket's message.
    void showSearchSendFailure(const QString &error);

    // The device side (MainWindowDevices.cpp).
    bool devicesShown() const;
    void status(const char *key);
    void setLink(int index, DeviceRecord::Link link);
    void recordApplied(const DeviceParamRecord &record);
    int targetDevice();
    void selectAndConnect(int itemIndex);
    void openWebPage(const DeviceRecord &device);
    void ioLinkStateChanged(IoSession::LinkState state);
    void ioReadStarted();
    void uploadStarting();

    // The device the open I/O connection belongs to (its list id); none once
    // the device was deleted.
    quint64 m_connDevice = 0;
    // The read-parameters frame of a fresh connection could not be sent;
    // shown once the I/O read has gone out, so the link works meanwhile.
    std::optional<QString> m_pendingSendError;
    // This search could not be sent for want of a network; its status text
    // stays when the collecting window ends empty.
    bool m_searchHadNoNetwork = false;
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
    // The tile at Index (the last one) after the tile before it.
    void placeTileFocus(int index);
    // An I/O action with no open link says so in the status line.
    bool ioLinkOpenOrSay();
    void createControls();
    void loadImageLists();
    // The closing steps, once: the list saved, the list box gone.
    void saveAndClose();

    ProgramSession &m_session;
    Services &m_services;
    std::unique_ptr<DeviceEngine> m_ownEngine;
    DeviceEngine &m_engine;
    bool m_closed = false;
};



