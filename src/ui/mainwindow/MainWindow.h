#pragma once
// The main window: device list on the left, basic settings and the I/O
// panels of the selected device on the right, a three-panel status line at
// the bottom. It owns the UDP endpoint, the client socket, the four timers
// and the image lists. Its handlers are thin; the device logic fills them.

#include "DeviceEngine.h"
#include "iopanel/IoControlArea.h"
#include "mainwindow/DeviceSidePanel.h"
#include "platform/Services.h"
#include "widgets/Controls.h"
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
class QBoxLayout;
class QComboBox;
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
    static constexpr int BasicExpandedHeight = 330;
    static constexpr int BasicCollapsedHeight = 60;
    static constexpr int BasicToIOTCtrlGap = 15;
    static constexpr int BasicButtonGap = 20;
    // The band's inner places: title and toggle tops, side inset, buttons' top.
    static constexpr int BasicInset = 25;
    static constexpr int BasicTitleTop = 10;
    static constexpr int BasicToggleTop = 16;
    static constexpr int BasicButtonsTop = 283;
    // The fields' first column and row, the step between rows and the room
    // between the columns, which holds the right column's captions.
    static constexpr int FieldsLeft = 116;
    static constexpr int FieldsTop = 19;
    static constexpr int FieldRowStep = 30;
    static constexpr int FieldColumnGap = 126;
    static constexpr int IPTypeCaptionGap = 4;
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
    // The basic-settings band as the light palette shows it.
    static const QColor BasicFill;    // E3 F9 E1
    static const QColor BasicBorder;  // D3 E8 D0

    // Shows and drives engine, which outlives the window.
    MainWindow(ProgramSession &session, Services &services, DeviceEngine &engine, QWidget *parent = nullptr);
    // The same with an engine of the window's own, made from services.
    MainWindow(ProgramSession &session, Services &services, QWidget *parent = nullptr);
    ~MainWindow() override;

    Services &getServices() { return m_services; }
    DeviceSidePanel *deviceSide() const { return m_deviceSide; }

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
    // Sizes the self-sizing labels to their texts.
    void fitTexts();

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

    // Frame
    FillPanel *m_rootPanel = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_statusPanels[3] = {};
    CanvasWidget *m_inputOnPicture = nullptr;
    CanvasWidget *m_inputOffPicture = nullptr;
    FillPanel *m_settingsBand = nullptr;
    FillPanel *m_titlePanel = nullptr;
    QLabel *m_editInfoLabel = nullptr;
    VerticalScrollBox *m_settingsScroll = nullptr;

    // Basic settings
    FillPanel *m_basicPanel = nullptr;
    CanvasWidget *m_basicPicture = nullptr;
    QLabel *m_basicTitleLabel = nullptr;
    QLabel *m_basicInfoLabel = nullptr;
    QPushButton *m_showBasicButton = nullptr;
    FillPanel *m_basicDataPanel = nullptr;
    CanvasWidget *m_basicDataPicture = nullptr;
    LabeledEdit *m_upnpPortEdit = nullptr;
    LabeledEdit *m_httpPortEdit = nullptr;
    LabeledEdit *m_deviceIdEdit = nullptr;
    LabeledEdit *m_deviceTypeEdit = nullptr;
    LabeledEdit *m_userEdit = nullptr;
    LabeledEdit *m_passwordEdit = nullptr;
    LabeledEdit *m_deviceNameEdit = nullptr;
    LabeledEdit *m_macEdit = nullptr;
    QLabel *m_ipTypeLabel = nullptr;
    QComboBox *m_ipTypeBox = nullptr;
    LabeledEdit *m_staticIpEdit = nullptr;
    LabeledEdit *m_gatewayEdit = nullptr;
    LabeledEdit *m_maskEdit = nullptr;
    QPushButton *m_setBasicButton = nullptr;
    QPushButton *m_saveSettingsButton = nullptr;
    QPushButton *m_webUpButton = nullptr;
    FillPanel *m_ioAreaPanel = nullptr;

    // The I/O panel container, which fills m_ioAreaPanel and reports the
    // height it needs.
    IoControlArea *m_ioArea = nullptr;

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
    PixmapList m_rowPixmaps;  // 16 px: count, ID, MAC, IP rows; all on, all off, all invert
    PixmapList m_chevronPixmaps;     // 12 px: down and up chevron
    PixmapList m_outputPixmaps;     // 24 px: output off, output on

    bool m_basicShown = false;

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
    void menuClick(QAction *sender);
    void menuClickTag(int tag);
    void n1Click();
    void pnlIotCtrlResize();
    void btnShowBasicClick();
    // Background, button group and data panel of the basic settings.
    void basicLayout();
    void drawBasicData();
    void onDynamicHeightToPanel(QObject *sender, int height);

    // Opens the UDP bindings; "port in use" in the status line on failure.
    void openUdpSvr();

    // The basic settings.
    void btnSetBasicClick();
    void btnUdpSaveClick();
    void cbbIpTypeChange();
    // Item 0 (DHCP) greys the three address edits, any other item enables
    // them; their texts stay.
    void updateIpTypeFields();
    // Empties every labeled edit of the basic-settings data panel.
    void clearBasicFields();
    // Makes the row's device the current one and connects to it, after
    // asking for its login when it has none.
    void selectDevice(int row);

    // The I/O link's reports and the I/O panels' actions.
    void ioLinkReport(const IoSession::Report &report);
    void ioCountsChanged();
    void ioOutputsChanged();
    void ioInputsChanged();
    void onConfigClick(QObject *sender, int inCount, int outCount, int pwmCount);
    void onOutClick(QObject *sender);
    void onOutCtrlClick(QObject *sender);
    void onPwmPercentageMouseUp(QObject *sender, int position);
    void onPwmFrequencyClick(QObject *sender, int frequency);

    void btnWebUpClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyIconColours();
    MainWindow(ProgramSession &session, Services &services, DeviceEngine *engine, QWidget *parent);
    void showRefusal(IoSession::Refusal refusal);
    void connectEngine();

    // The device side (MainWindowDevices.cpp).
    bool devicesShown() const;
    void status(const char *key);
    void setLink(int index, DeviceRecord::Link link);
    BasicFields readBasicFields() const;
    void showBasicFields(const DeviceParamRecord &rec);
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
    // The collapsed basic settings show their title strip alone; the rest is
    // hidden, so neither focus nor a screen reader reaches it.
    void showBasicData();
    // An I/O action with no open link says so in the status line.
    bool ioLinkOpenOrSay();
    void formCreate();
    void formShow();
    void formClose();
    void createControls();
    void createBasicPanel(QWidget *parent);
    void loadImageLists();
    LabeledEdit *newField(int maxLength, bool digitsOnly);
    void layOutBasicPanel();
    // The band's rows below its title strip; their margins hold the gaps
    // above and below them, which a hidden row must give up (a layout
    // counts an empty row's margins).
    QBoxLayout *m_basicFieldsRow = nullptr;
    QBoxLayout *m_basicButtonsRow = nullptr;

    // The device column: filter box, tiles, search and add buttons.
    DeviceSidePanel *m_deviceSide = nullptr;

    ProgramSession &m_session;
    Services &m_services;
    std::unique_ptr<DeviceEngine> m_ownEngine;
    DeviceEngine &m_engine;
    bool m_closed = false;
};



