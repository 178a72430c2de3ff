#pragma once
// The main window: device list on the left, basic settings and the I/O
// panels of the selected device on the right, a three-panel status line at
// the bottom. It owns the UDP endpoint, the client socket, the four timers
// and the image lists. Its handlers are thin; the device logic fills them.

#include "DeviceEngine.h"
#include "devices/untIOTDevList.h"
#include "iopanel/untIOTCtrl.h"
#include "platform/Services.h"
#include "widgets/untControls.h"
#include "widgets/untDraw.h"
#include "windows/LoginDialog.h"
#include "session/ProgramSettings.h"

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
class QLineEdit;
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
    // The basic-settings band as the light palette shows it.
    static const QColor BasicFill;    // E3 F9 E1
    static const QColor BasicBorder;  // D3 E8 D0

    // Shows and drives engine, which outlives the window.
    MainWindow(Services &services, DeviceEngine &engine, QWidget *parent = nullptr);
    // The same with an engine of the window's own, made from services.
    explicit MainWindow(Services &services, QWidget *parent = nullptr);
    ~MainWindow() override;

    Services &GetServices() { return FServices; }

    // Asks for a device's credentials before its first connection; nothing
    // when the user cancels. Without a prompt no login is possible.
    using LoginPrompt = std::function<std::optional<TLoginAnswer>()>;
    void SetLoginPrompt(LoginPrompt prompt);

    // Stores the other language and starts the program again; false when the
    // language could not be stored.
    void SetLanguageSwitch(std::function<bool()> languageSwitch) { FLanguageSwitch = std::move(languageSwitch); }

    // The device the basic settings and the upgrade act on, and the one
    // selected before it.
    int NowDevIndex = 0;
    int LastDevIndex = 0;

    // Status panel Index := one blank followed by Str.
    void StateInfo(int Index, const QString &Str);
    QString StateText(int Index) const;

    void InitIOT();
    // Address conflicts and devices outside this PC's subnets: the tiles'
    // marks follow the network cards, the status line counts conflicts.
    void WatchAddressMarks();
    // Window texts from the language list.
    void Retranslate();
    // Device list to and from the settings file.
    void LoadDevList();
    bool SaveDevList();
    // Tells the user that a change could not be written to the settings file.
    void ShowSaveFailure();
    // The entries the list box holds now, in list order.
    QList<TDevListEntry> DevListEntries() const;
    // Sizes the self-sizing labels to their texts.
    void FitTexts();

    // Menu
    QMenuBar *mm1 = nullptr;
    QMenu *N3 = nullptr;
    QAction *N7 = nullptr;
    QAction *N4 = nullptr;
    QAction *N5 = nullptr;
    QAction *N6 = nullptr;
    QAction *English1 = nullptr;
    QAction *N2 = nullptr;
    QAction *N1 = nullptr;
    // Device menu: the device list to and from a file.
    QAction *mi_ExportDevList = nullptr;
    QAction *mi_ImportDevList = nullptr;
    // Device menu: the basic settings for the selected devices.
    QAction *mi_BatchSettings = nullptr;

    // Frame
    TPanel *pnl_IOT = nullptr;
    QStatusBar *stat_IOT = nullptr;
    QLabel *stat_Panels[3] = {};
    TPanel *pnl_Dev = nullptr;
    TKivoImage *img_In_ON = nullptr;
    TKivoImage *img_In_OFF = nullptr;
    QPushButton *btn_Search = nullptr;
    QPushButton *btn_AddDev = nullptr;
    TPanel *pnl_CtrlBasic = nullptr;
    TPanel *pnl_Title = nullptr;
    QLabel *lbl_Edt_Info = nullptr;
    TScrollBox *scrlbx_DevList = nullptr;

    // Basic settings
    TPanel *pnl_Basic = nullptr;
    TKivoImage *img_Basic = nullptr;
    QLabel *lbl_Basic = nullptr;
    QLabel *lbl_BasicInfo = nullptr;
    QPushButton *btn_ShowBasic = nullptr;
    TPanel *pnl_Basic_Data = nullptr;
    TKivoImage *img_BasicWhite = nullptr;
    TLabeledEdit *lbledt_UPNP = nullptr;
    TLabeledEdit *lbledt_Http = nullptr;
    TLabeledEdit *lbledt_DevID = nullptr;
    TLabeledEdit *lbledt_DevType = nullptr;
    TLabeledEdit *lbledt_User = nullptr;
    TLabeledEdit *lbledt_PSD = nullptr;
    TLabeledEdit *lbledt_DevName = nullptr;
    TLabeledEdit *lbledt_MAC = nullptr;
    QLabel *lbl_IPType = nullptr;
    QComboBox *cbb_IPType = nullptr;
    TLabeledEdit *lbledt_StaticIP = nullptr;
    TLabeledEdit *lbledt_Gateway = nullptr;
    TLabeledEdit *lbledt_Mask = nullptr;
    QPushButton *btn_SetBasic = nullptr;
    QPushButton *btn_UDP_Save = nullptr;
    QPushButton *btn_WebUp = nullptr;
    TPanel *pnl_IOTCtrl = nullptr;

    // The device list box and the I/O panel container, which fills
    // pnl_IOTCtrl and reports the height it needs.
    TKivo_IOTScrollBox *IOTDev = nullptr;
    TKivo_IOTCtrl *IOTCtrl = nullptr;
    // Narrows the device list to the devices whose name, MAC or address
    // holds what is typed.
    QLineEdit *edt_DevFilter = nullptr;

    // The engine's parts this window drives: the devices the list box
    // shows; the UDP side (the endpoint with the reply time-out, the search
    // with its timers, the configuration frames); the I/O link to the
    // selected device and the web upgrade.
    DeviceList *Devices = nullptr;
    DeviceUdpLink *UdpLink = nullptr;
    Discovery *Search = nullptr;
    DeviceListUpdater *Updater = nullptr;
    DeviceConfig *Config = nullptr;
    IoSession *IoLink = nullptr;
    WebUpload *Upload = nullptr;
    // Reads the inputs of the connected device again and again while the
    // inputs panel's "watch inputs" box is checked.
    InputWatch *InputsWatch = nullptr;
    InputWatchSwitch *InputsWatchSwitch = nullptr;
    TImageList il_Dev;    // 24 px: device, collapsed, expanded
    TImageList il_Dev16;  // 16 px: count, ID, MAC, IP rows; all on, all off, all invert
    TImageList il_12;     // 12 px: down and up chevron
    TImageList il_24;     // 24 px: output off, output on

    bool ShowBasic = false;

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
    void MenuClick(QAction *Sender);
    void MenuClickTag(int Tag);
    void N1Click();
    void pnl_IOTCtrlResize();
    void btn_ShowBasicClick();
    // Background, button group and data panel of the basic settings.
    void BasicLayout();
    void DrawBasicData();
    void OnDynamicHeightToPanel(QObject *Sender, int Height);

    // Opens the UDP bindings; "port in use" in the status line on failure.
    void OpenUDPSvr();

    // The search, the basic settings and the tile actions.
    void btn_SearchClick();
    void btn_AddDevClick();
    void btn_SetBasicClick();
    void btn_UDP_SaveClick();
    void cbb_IPTypeChange();
    // Item 0 (DHCP) greys the three address edits, any other item enables
    // them; their texts stay.
    void UpdateIPTypeFields();
    // Empties every labeled edit of the basic-settings data panel.
    void ClearBasicFields();
    void OnIOTDevClick(int ItemIndex, int Tag);

    // The I/O link's reports and the I/O panels' actions.
    void IoLinkReport(const IoSession::Report &Report);
    void IoCountsChanged();
    void IoOutputsChanged();
    void IoInputsChanged();
    void OnConfigClick(QObject *Sender, int InCount, int OutCount, int PWMCount);
    void OnOutClick(QObject *Sender);
    void OnOutCtrlClick(QObject *Sender);
    void OnPWMPercentageMouseUp(QObject *Sender, int Position);
    void OnPWMFrequencyClick(QObject *Sender, int Frequency);

    void btn_WebUpClick();

    // The device list to a file, and a file merged into it (MainWindowListFile.cpp).
    void ExportDevListClick();
    void ImportDevListClick();
    // The dialog that writes basic settings to these devices (MainWindowBatch.cpp).
    void OpenBatchSettings(const QList<quint64> &Ids);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ApplyIconColours();
    void RetranslateFilter();
    void CreateListFileMenu();
    void RetranslateListFileMenu();
    void CreateBatchMenu();
    void ConnectBatchMenu();
    void RetranslateBatchMenu();
    // The entry is enabled with one or more devices selected.
    void UpdateBatchMenu();
    MainWindow(Services &services, DeviceEngine *engine, QWidget *parent);
    void ShowRefusal(IoSession::Refusal refusal);
    void ConnectEngine();
    // A search frame that could not leave: with no network up a clear text
    // in the status line, any other failure as the socket's message.
    void ShowSearchSendFailure(const QString &error);

    // The device side (MainWindowDevices.cpp).
    bool DevicesShown() const;
    void Status(const char *key);
    void SetLink(int index, DeviceRecord::Link link);
    TBasicFields ReadBasicFields() const;
    void ShowBasicFields(const TUDP_Dev_Param_Recd &rec);
    void RecordApplied(const TUDP_Dev_Param_Recd &Record);
    int TargetDevice();
    void SelectAndConnect(int ItemIndex);
    void OpenWebPage(const DeviceRecord &device);
    void IoLinkStateChanged(IoSession::LinkState State);
    void IoReadStarted();
    void UploadStarting();

    // The device the open I/O connection belongs to (its list id); none once
    // the device was deleted.
    quint64 FConnDevice = 0;
    // The read-parameters frame of a fresh connection could not be sent;
    // shown once the I/O read has gone out, so the link works meanwhile.
    std::optional<QString> FPendingSendError;
    // This search could not be sent for want of a network; its status text
    // stays when the collecting window ends empty.
    bool FSearchHadNoNetwork = false;
    LoginPrompt FLoginPrompt;
    std::function<bool()> FLanguageSwitch;
    // Object names, spoken names and the keyboard order of the controls.
    void NameControls();
    void DescribeControls();
    // Focus moves through the controls in reading order: the device column
    // top to bottom, then the settings and the I/O panels.
    void UpdateTabOrder();
    // Order, first control right after the window where Tab starts.
    void ChainAfterWindowStart(const QList<QWidget *> &order);
    // The tile at Index (the last one) after the tile before it.
    void PlaceTileFocus(int Index);
    // The collapsed basic settings show their title strip alone; the rest is
    // hidden, so neither focus nor a screen reader reaches it.
    void ShowBasicData();
    // An I/O action with no open link says so in the status line.
    bool IoLinkOpenOrSay();
    void FormCreate();
    void FormShow();
    void FormClose();
    void CreateControls();
    void CreateBasicPanel(QWidget *parent);
    void LoadImageLists();
    TLabeledEdit *NewField(int maxLength, bool digitsOnly);
    void LayOutBasicPanel();
    // The band's rows below its title strip; their margins hold the gaps
    // above and below them, which a hidden row must give up (a layout
    // counts an empty row's margins).
    QBoxLayout *FBasicFieldsRow = nullptr;
    QBoxLayout *FBasicButtonsRow = nullptr;

    Services &FServices;
    std::unique_ptr<DeviceEngine> FOwnEngine;
    DeviceEngine &FEngine;
    bool FClosed = false;
};



