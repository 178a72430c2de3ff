#include "mainwindow/MainWindow.h"

#include "InputWatch.h"
#include "mainwindow/InputWatchSwitch.h"

#include "assets/Assets.h"
#include "protocol/udpframes.h"
#include "session/ProgramTexts.h"
#include "windows/ProgramVersion.h"
#include "widgets/Accessibility.h"
#include "widgets/Controls.h"
#include "windows/TrafficWindow.h"
#include "iopanel/IoPanels.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

#include <utility>

const QColor MainWindow::BasicFill(0xE3, 0xF9, 0xE1);
const QColor MainWindow::BasicBorder(0xD3, 0xE8, 0xD0);

namespace {

const int StatusWidths[3] = {250, 150, 200};

// Tags of the menu entries that share menuClick.
enum MenuTag { TagShowWelcom = 1, TagLanguage = 3, TagAbout = 4, TagUpgradeWeb = 5, TagExit = 6 };

QPushButton *newButton(QWidget *parent, const QRect &geometry)
{
    auto *button = new QPushButton(parent);
    button->setGeometry(geometry);
    return button;
}

} // namespace

MainWindow::MainWindow(ProgramSession &session, Services &services, QWidget *parent)
    : MainWindow(session, services, nullptr, parent)
{
}

MainWindow::MainWindow(ProgramSession &session, Services &services, DeviceEngine &engine, QWidget *parent)
    : MainWindow(session, services, &engine, parent)
{
}

MainWindow::MainWindow(ProgramSession &session, Services &services, DeviceEngine *engine, QWidget *parent)
    : QMainWindow(parent),
      m_session(session),
      m_services(services),
      m_ownEngine(engine ? nullptr : std::make_unique<DeviceEngine>(services)),
      m_engine(engine ? *engine : *m_ownEngine)
{
    createControls();
    formCreate();
}

MainWindow::~MainWindow() = default;

// --- construction ---------------------------------------------------------------

void MainWindow::loadImageLists()
{
    const QSize s24(24, 24), s16(16, 16);
    m_rowPixmaps = {assetPixmap(QStringLiteral("row_io16"), s16), assetPixmap(QStringLiteral("row_id16"), s16),
                assetPixmap(QStringLiteral("row_mac16"), s16), assetPixmap(QStringLiteral("row_ip16"), s16),
                assetPixmap(QStringLiteral("all_on16"), s16), assetPixmap(QStringLiteral("all_off16"), s16),
                assetPixmap(QStringLiteral("all_not16"), s16)};
    m_outputPixmaps = {assetPixmap(QStringLiteral("out_off24"), s24), assetPixmap(QStringLiteral("out_on24"), s24)};
}

void MainWindow::createControls()
{
    setFont(uiFont(FontMSSansSerif, 11));
    setWindowIcon(QIcon(assetPixmap(QStringLiteral("logo"))));
    loadImageLists();

    // Menu: tagged entries share menuClick; the debug entry stays hidden.
    m_menuBar = menuBar();
    m_deviceMenu = m_menuBar->addMenu(QStringLiteral("设备(&D)"));
    m_welcomeAction = m_deviceMenu->addAction(QStringLiteral("显示欢迎界面(&S)"));
    m_welcomeAction->setCheckable(true);
    m_welcomeAction->setData(int(TagShowWelcom));
    m_upgradeAction = m_deviceMenu->addAction(QStringLiteral("升级网页(&W)"));
    m_upgradeAction->setData(int(TagUpgradeWeb));
    m_exitSeparator = m_deviceMenu->addSeparator();
    m_exitAction = m_deviceMenu->addAction(QStringLiteral("退出"));
    m_exitAction->setData(int(TagExit));
    m_languageAction = m_menuBar->addAction(QStringLiteral("English(&L)"));
    m_languageAction->setData(int(TagLanguage));
    m_aboutAction = m_menuBar->addAction(QStringLiteral("关于(&A)"));
    m_aboutAction->setData(int(TagAbout));
    m_trafficAction = m_menuBar->addAction(QStringLiteral("调试"));
    m_trafficAction->setVisible(false);
    for (QAction *action : {m_welcomeAction, m_upgradeAction, m_exitAction, m_languageAction, m_aboutAction})
        connect(action, &QAction::triggered, this, [this, action] { menuClick(action); });
    connect(m_trafficAction, &QAction::triggered, this, &MainWindow::n1Click);
    // The hidden entry's window, from the keyboard.
    auto *trafficWindow = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), this);
    trafficWindow->setObjectName(QStringLiteral("sc_TrafficWindow"));
    connect(trafficWindow, &QShortcut::activated, this, &MainWindow::n1Click);

    // m_rootPanel fills the window: device column left, settings right, status below.
    m_rootPanel = new FillPanel;
    m_rootPanel->setColor(ColorScheme::Role::Surface);
    m_rootPanel->setMinimumSize(ClientWidth, ClientHeight);
    setCentralWidget(m_rootPanel);
    auto *column = new QVBoxLayout(m_rootPanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);

    m_statusBar = new QStatusBar(m_rootPanel);
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setFixedHeight(StatusHeight);
    for (int i = 0; i < 3; ++i) {
        m_statusPanels[i] = new QLabel(m_statusBar);
        m_statusPanels[i]->setTextFormat(Qt::PlainText);
        m_statusPanels[i]->setFixedWidth(StatusWidths[i]);
        m_statusPanels[i]->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        m_statusBar->addWidget(m_statusPanels[i]);
    }
    column->addWidget(m_statusBar);

    const int bodyHeight = ClientHeight - StatusHeight;
    m_deviceSide = new DeviceSidePanel(m_session, m_services, m_engine, m_rootPanel);
    m_deviceSide->resize(DevPanelWidth, bodyHeight);
    m_deviceSide->addMenuActions(m_deviceMenu, m_exitSeparator);
    connect(m_deviceSide, &DeviceSidePanel::statusMessage, this, [this](const QString &text) { stateInfo(0, text); });
    connect(m_deviceSide, &DeviceSidePanel::connectRequested, this, &MainWindow::selectDevice);
    row->addWidget(m_deviceSide);

    m_inputOnPicture = new CanvasWidget(m_deviceSide);
    m_inputOnPicture->setGeometry(192, 19, 40, 40);
    m_inputOnPicture->setPicture(assetPixmap(QStringLiteral("in_on40"), QSize(40, 40)));
    m_inputOffPicture = new CanvasWidget(m_deviceSide);
    m_inputOffPicture->setGeometry(238, 19, 40, 40);
    m_inputOffPicture->setPicture(assetPixmap(QStringLiteral("in_off40"), QSize(40, 40)));

    m_settingsBand = new FillPanel(m_rootPanel);
    m_settingsBand->setColor(ColorScheme::Role::Surface);
    row->addWidget(m_settingsBand, 1);
    auto *right = new QVBoxLayout(m_settingsBand);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);

    m_titlePanel = new FillPanel(m_settingsBand);
    m_titlePanel->setColor(ColorScheme::Role::Surface);
    m_titlePanel->setFixedHeight(TitleHeight);
    m_editInfoLabel = newLabel(m_titlePanel, QRect(30, 12, 300, 20));
    m_editInfoLabel->setFont(uiFont(FontYaHei, 15, true));
    m_editInfoLabel->setText(QStringLiteral("关于 Tarvex 的控制信息"));
    right->addWidget(m_titlePanel);

    m_settingsScroll = new VerticalScrollBox(m_settingsBand);
    m_settingsScroll->content()->setColor(ColorScheme::Role::Surface);
    m_settingsScroll->verticalScrollBar()->setSingleStep(50);
    m_settingsScroll->verticalScrollBar()->setTracking(true);
    right->addWidget(m_settingsScroll, 1);
    FillPanel *content = m_settingsScroll->content();
    content->resize(ClientWidth - DevPanelWidth, bodyHeight - TitleHeight);

    createBasicPanel(content);

    m_ioAreaPanel = new FillPanel(content);
    m_ioAreaPanel->setColor(ColorScheme::Role::Surface);
    m_ioAreaPanel->resize(600, 500);
    m_ioAreaPanel->setFixedHeight(500);
    // The settings band, then the I/O panels below it; both as wide as the
    // view allows, the content as tall as they are.
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(ContentLeft, ContentTop, ContentRight, 0);
    contentColumn->setSpacing(BasicToIOTCtrlGap);
    contentColumn->addWidget(m_basicPanel);
    contentColumn->addWidget(m_ioAreaPanel);
    contentColumn->addStretch(1);
    m_settingsScroll->fitContent();
    connect(m_ioAreaPanel, &FillPanel::resized, this, &MainWindow::pnlIotCtrlResize);

    connectEngine();

    connect(m_showBasicButton, &QPushButton::clicked, this, &MainWindow::btnShowBasicClick);
    connect(m_setBasicButton, &QPushButton::clicked, this, &MainWindow::btnSetBasicClick);
    connect(m_saveSettingsButton, &QPushButton::clicked, this, &MainWindow::btnUdpSaveClick);
    connect(m_webUpButton, &QPushButton::clicked, this, &MainWindow::btnWebUpClick);
    connect(m_ipTypeBox, &QComboBox::activated, this, &MainWindow::cbbIpTypeChange);
    nameControls();

    // Normal size centred on the screen; the window starts maximized.
    resize(ClientWidth, ClientHeight + m_menuBar->sizeHint().height());
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowState(Qt::WindowMaximized);
}

LabeledEdit *MainWindow::newField(int maxLength, bool digitsOnly)
{
    auto *edit = new LabeledEdit(m_basicDataPanel, LabeledEdit::lpLeft);
    edit->editLabel()->setFont(uiFont(FontYaHei, 12));
    edit->setFixedSize(121, 21);
    if (maxLength > 0)
        edit->setTypingLimit(maxLength);
    edit->setNumbersOnly(digitsOnly);
    return edit;
}

void MainWindow::createBasicPanel(QWidget *parent)
{
    m_basicPanel = new FillPanel(parent);
    m_basicPanel->resize(600, BasicCollapsedHeight);
    m_basicPanel->setFixedHeight(BasicCollapsedHeight);
    // Its texts are clipped rather than widening the view past its width.
    m_basicPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_basicPicture = new CanvasWidget(m_basicPanel);
    m_basicPicture->setGeometry(m_basicPanel->rect());

    m_basicTitleLabel = newLabel(m_basicPanel, QRect(25, 10, 300, 20));
    m_basicTitleLabel->setFont(uiFont(FontYaHei, 13, true));
    m_basicInfoLabel = newLabel(m_basicPanel, QRect(25, 31, 400, 20));
    m_basicInfoLabel->setFont(uiFont(FontYaHei, 12));

    m_showBasicButton = newButton(m_basicPanel, QRect(438, 16, 137, 30));
    // The glyph stands right of the caption.
    m_showBasicButton->setLayoutDirection(Qt::RightToLeft);
    m_showBasicButton->setIconSize(QSize(12, 12));
    applyIconColours();

    m_basicDataPanel = new FillPanel(m_basicPanel);
    m_basicDataPanel->setColor(ColorScheme::Role::Surface);
    m_basicDataPanel->setFixedSize(550, 209);
    m_basicDataPicture = new CanvasWidget(m_basicDataPanel);
    m_basicDataPicture->setGeometry(0, 0, 550, 209);
    connect(m_basicDataPicture, &CanvasWidget::canvasRatioChanged, this, &MainWindow::drawBasicData);

    m_upnpPortEdit = newField(5, true);
    m_httpPortEdit = newField(5, true);
    m_deviceIdEdit = newField(5, true);
    m_deviceTypeEdit = newField(1, true);
    m_userEdit = newField(5, false);
    m_passwordEdit = newField(5, false);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    showPasswordStars(m_passwordEdit);
    m_deviceNameEdit = newField(16, false);
    m_macEdit = newField(0, false);

    m_ipTypeLabel = newLabel(m_basicDataPanel, QRect(302, 80, 58, 20));
    m_ipTypeLabel->setFont(uiFont(FontYaHei, 12));
    m_ipTypeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_ipTypeBox = new QComboBox(m_basicDataPanel);
    m_ipTypeBox->setEditable(false);
    m_ipTypeBox->setFixedSize(120, 22);
    m_ipTypeBox->addItems({QStringLiteral("DHCP/动态IP"), QStringLiteral("静态IP")});
    m_ipTypeBox->setCurrentIndex(0);

    m_staticIpEdit = newField(0, false);
    m_gatewayEdit = newField(0, false);
    m_maskEdit = newField(0, false);

    m_setBasicButton = newButton(m_basicPanel, QRect(100, 283, 120, 35));
    m_saveSettingsButton = newButton(m_basicPanel, QRect(240, 283, 120, 35));
    m_webUpButton = newButton(m_basicPanel, QRect(380, 283, 120, 35));
    layOutBasicPanel();
    showBasicData();
}

void MainWindow::layOutBasicPanel()
{
    // The fields: two columns of edits, their captions left of each.
    auto *fieldColumns = new QHBoxLayout(m_basicDataPanel);
    fieldColumns->setContentsMargins(FieldsLeft, FieldsTop, 0, 0);
    fieldColumns->setSpacing(FieldColumnGap);
    const auto column = [fieldColumns](std::initializer_list<QLayoutItem *> rows) {
        auto *box = new QVBoxLayout;
        box->setSpacing(0);
        int previousHeight = 0;
        for (QLayoutItem *row : rows) {
            // A row starts a fixed step below the one before, whatever its height.
            if (previousHeight > 0)
                box->addSpacing(FieldRowStep - previousHeight);
            box->addItem(row);
            previousHeight = row->sizeHint().height();
        }
        box->addStretch(1);
        fieldColumns->addLayout(box);
    };
    const auto field = [](QWidget *widget) { return new QWidgetItem(widget); };
    // The combo box stands a pixel right of the edits, level with its caption.
    auto *ipType = new QHBoxLayout;
    ipType->setContentsMargins(1, 0, 0, 0);
    ipType->addWidget(m_ipTypeBox);
    column({field(m_upnpPortEdit), field(m_httpPortEdit), field(m_deviceIdEdit), field(m_deviceTypeEdit), field(m_userEdit),
            field(m_passwordEdit)});
    column({field(m_deviceNameEdit), field(m_macEdit), ipType, field(m_staticIpEdit), field(m_gatewayEdit),
            field(m_maskEdit)});
    fieldColumns->addStretch(1);
    fieldColumns->activate();

    // The band: title and hint left, the toggle right; below them, while
    // expanded, the fields and the three buttons, each centred.
    auto *band = new QVBoxLayout(m_basicPanel);
    band->setContentsMargins(0, 0, 0, 0);
    band->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(BasicInset, 0, BasicInset, 0);
    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, BasicTitleTop, 0, 0);
    titles->setSpacing(1);
    for (QLabel *label : {m_basicTitleLabel, m_basicInfoLabel}) {
        label->setFixedHeight(label->height());
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        titles->addWidget(label);
    }
    header->addLayout(titles, 1);
    auto *toggle = new QVBoxLayout;
    toggle->setContentsMargins(0, BasicToggleTop, 0, 0);
    m_showBasicButton->setFixedSize(m_showBasicButton->size());
    toggle->addWidget(m_showBasicButton);
    toggle->addStretch(1);
    header->addLayout(toggle);
    band->addLayout(header);

    // The gaps above and below these rows are set while they show (showBasicData).
    auto *fields = new QHBoxLayout;
    fields->addWidget(m_basicDataPanel, 0, Qt::AlignHCenter);
    band->addLayout(fields);
    m_basicFieldsRow = fields;

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(BasicButtonGap);
    buttons->addStretch(1);
    for (QPushButton *button : {m_setBasicButton, m_saveSettingsButton, m_webUpButton}) {
        button->setFixedSize(button->size());
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    band->addLayout(buttons);
    m_basicButtonsRow = buttons;
    band->addStretch(1);
}

void MainWindow::showBasicData()
{
    for (QWidget *part : {static_cast<QWidget *>(m_basicDataPanel), static_cast<QWidget *>(m_setBasicButton),
                          static_cast<QWidget *>(m_saveSettingsButton), static_cast<QWidget *>(m_webUpButton)})
        part->setVisible(m_basicShown);
    // Collapsed, the rows take no room at all: the title strip fills the band.
    const int titlesBottom = BasicTitleTop + m_basicTitleLabel->height() + 1 + m_basicInfoLabel->height();
    const int fieldsTop = BasicCollapsedHeight - titlesBottom;
    m_basicFieldsRow->setContentsMargins(0, m_basicShown ? fieldsTop : 0, 0, 0);
    m_basicButtonsRow->setContentsMargins(
        0, m_basicShown ? BasicButtonsTop - BasicCollapsedHeight - m_basicDataPanel->height() : 0, 0,
        m_basicShown ? BasicExpandedHeight - BasicButtonsTop - m_setBasicButton->height() : 0);
}

void MainWindow::nameControls()
{
    setObjectName(QStringLiteral("frm_Main"));
    const std::pair<QObject *, const char *> names[] = {
        {m_menuBar, "mm1"}, {m_deviceMenu, "N3"}, {m_welcomeAction, "N7"}, {m_upgradeAction, "N4"}, {m_exitSeparator, "N5"}, {m_exitAction, "N6"}, {m_languageAction, "English1"},
        {m_aboutAction, "N2"}, {m_trafficAction, "N1"}, {m_rootPanel, "pnl_IOT"}, {m_statusBar, "stat_IOT"},
        {m_inputOnPicture, "img_In_ON"}, {m_inputOffPicture, "img_In_OFF"},
        {m_settingsBand, "pnl_CtrlBasic"}, {m_titlePanel, "pnl_Title"}, {m_editInfoLabel, "lbl_Edt_Info"},
        {m_settingsScroll, "scrlbx_DevList"}, {m_basicPanel, "pnl_Basic"}, {m_basicPicture, "img_Basic"},
        {m_basicTitleLabel, "lbl_Basic"}, {m_basicInfoLabel, "lbl_BasicInfo"}, {m_showBasicButton, "btn_ShowBasic"},
        {m_basicDataPanel, "pnl_Basic_Data"}, {m_basicDataPicture, "img_BasicWhite"}, {m_upnpPortEdit, "lbledt_UPNP"},
        {m_httpPortEdit, "lbledt_Http"}, {m_deviceIdEdit, "lbledt_DevID"}, {m_deviceTypeEdit, "lbledt_DevType"},
        {m_userEdit, "lbledt_User"}, {m_passwordEdit, "lbledt_PSD"}, {m_deviceNameEdit, "lbledt_DevName"},
        {m_macEdit, "lbledt_MAC"}, {m_ipTypeLabel, "lbl_IPType"}, {m_ipTypeBox, "cbb_IPType"},
        {m_staticIpEdit, "lbledt_StaticIP"}, {m_gatewayEdit, "lbledt_Gateway"}, {m_maskEdit, "lbledt_Mask"},
        {m_setBasicButton, "btn_SetBasic"}, {m_saveSettingsButton, "btn_UDP_Save"}, {m_webUpButton, "btn_WebUp"},
        {m_ioAreaPanel, "pnl_IOTCtrl"}};
    for (const auto &[object, name] : names)
        object->setObjectName(QLatin1String(name));
    for (int i = 0; i < 3; ++i)
        m_statusPanels[i]->setObjectName(QStringLiteral("stat_IOT_Panel%1").arg(i));
    // The two scroll boxes only hold controls; the focus goes to those.
    m_settingsScroll->setFocusPolicy(Qt::NoFocus);
}

void MainWindow::describeControls()
{
    const auto caption = [](const char *key) { return spokenCaption(langText(key)); };
    setAccessibleTexts(this, windowTitle());
    setAccessibleTexts(m_showBasicButton, m_showBasicButton->text(), m_basicInfoLabel->text());
    for (LabeledEdit *edit : m_basicDataPanel->findChildren<LabeledEdit *>(Qt::FindDirectChildrenOnly))
        setAccessibleTexts(edit, spokenCaption(edit->editLabel()->text()));
    setAccessibleTexts(m_ipTypeBox, caption("lang_Lbl_IPType"));
    setAccessibleTexts(m_setBasicButton, spokenCaption(m_setBasicButton->text()) + QStringLiteral(": ")
                                         + langText("lang_Acc_SetBasic"));
    setAccessibleTexts(m_saveSettingsButton, m_saveSettingsButton->text());
    setAccessibleTexts(m_webUpButton, m_webUpButton->text());
}

void MainWindow::formCreate()
{
    retranslate();
    initIot();
    m_welcomeAction->setChecked(m_session.welcomeScreen());
}

void MainWindow::retranslate()
{
    setWindowTitle(programTitle());
    m_deviceMenu->setTitle(langText("lang_Menu_Device"));
    m_welcomeAction->setText(langText("lang_Menu_ShowWelcom"));
    m_upgradeAction->setText(langText("lang_Menu_UpgradeWeb"));
    m_exitAction->setText(langText("lang_Menu_Exit"));
    m_languageAction->setText(langText("lang_Menu_lang"));
    m_aboutAction->setText(langText("lang_Menu_About"));
    m_deviceSide->retranslate();
    m_editInfoLabel->setText(langText("lang_Lbl_IOTCtrlTitle"));
    m_basicTitleLabel->setText(langText("lang_Lbl_BasicConfig"));
    m_basicInfoLabel->setText(langText("lang_Lbl_BasicConfigInfo"));
    m_showBasicButton->setText(langText("lang_Btn_DisBasicConfig"));
    m_setBasicButton->setText(langText("lang_Btn_BasicConfig"));
    m_saveSettingsButton->setText(langText("lang_Btn_SaveAndRestart"));
    m_webUpButton->setText(langText("lang_Btn_UpWeb"));
    m_upnpPortEdit->setLabelText(langText("lang_Lbl_UPNPPort"));
    m_httpPortEdit->setLabelText(langText("lang_Lbl_HTTPPort"));
    m_deviceIdEdit->setLabelText(langText("lang_Lbl_DevID"));
    m_deviceTypeEdit->setLabelText(langText("lang_Lbl_DevIDType"));
    m_userEdit->setLabelText(langText("lang_Lbl_UserName"));
    m_passwordEdit->setLabelText(langText("lang_Lbl_Password"));
    m_deviceNameEdit->setLabelText(langText("lang_Lbl_DevName"));
    m_macEdit->setLabelText(langText("lang_Lbl_MAC"));
    m_ipTypeLabel->setText(langText("lang_Lbl_IPType"));
    m_ipTypeBox->setItemText(0, langText("lang_cbb_DHCP"));
    m_ipTypeBox->setItemText(1, langText("lang_cbb_StaticIP"));
    m_ipTypeBox->setCurrentIndex(0);
    m_staticIpEdit->setLabelText(langText("lang_Lbl_StaticIP"));
    m_gatewayEdit->setLabelText(langText("lang_Lbl_Gateway"));
    m_maskEdit->setLabelText(langText("lang_Lbl_SubnetMask"));
    fitTexts();
    describeControls();
}

void MainWindow::fitTexts()
{
    // Right-aligned against the combo box, as the fields' captions are
    // against their edits.
    const int width = m_ipTypeLabel->sizeHint().width();
    m_ipTypeLabel->setGeometry(m_ipTypeBox->x() - IPTypeCaptionGap - width, m_ipTypeLabel->y(), width,
                            m_ipTypeLabel->height());
}

void MainWindow::initIot()
{
    m_deviceSide->watchAddressMarks();
    // The two input pictures are only held here for the input panel; the
    // list covered them, and the filter box would no longer.
    m_inputOnPicture->hide();
    m_inputOffPicture->hide();

    m_ioArea = new IoControlArea(m_ioAreaPanel);
    m_ioArea->setObjectName(QStringLiteral("IOTCtrl"));
    m_ioArea->setDialogs(&m_services.getDialogs());
    // Connected before the panels are filled, so that the first height
    // report already sizes m_ioAreaPanel.
    connect(m_ioArea, &IoControlArea::onDynamicHeightToPanel, this, &MainWindow::onDynamicHeightToPanel);
    m_ioArea->m_inputPanel->init(m_inputOnPicture->picture(), m_inputOffPicture->picture());
    m_ioArea->m_outputPanel->init(imgListBitmap(m_outputPixmaps, 1), imgListBitmap(m_outputPixmaps, 0), imgListBitmap(m_rowPixmaps, 4),
                           imgListBitmap(m_rowPixmaps, 5), imgListBitmap(m_rowPixmaps, 6));
    // Replies before the device's own counts act on the panels shown.
    m_ioLink->assumeCounts(m_ioArea->outCount(), m_ioArea->inCount(), m_ioArea->pwmCount());
    connect(m_ioArea, &IoControlArea::onConfigClick, this, &MainWindow::onConfigClick);
    connect(m_ioArea, &IoControlArea::onOutClick, this, &MainWindow::onOutClick);
    connect(m_ioArea, &IoControlArea::onOutCtrlClick, this, &MainWindow::onOutCtrlClick);
    connect(m_ioArea, &IoControlArea::onPwmPercentageMouseUp, this, &MainWindow::onPwmPercentageMouseUp);
    connect(m_ioArea, &IoControlArea::onPwmFrequencyClick, this, &MainWindow::onPwmFrequencyClick);
    m_inputWatchSwitch = new InputWatchSwitch(*m_ioArea->m_inputPanel->watchBox(), *m_inputWatch, *m_ioLink, *m_upload, this);
    describeControls();

    loadDevList();
    updateTabOrder();
}

void MainWindow::updateTabOrder()
{
    if (!devicesShown())
        return;
    // The tiles made later place themselves after the tile before them.
    QList<QWidget *> order = m_deviceSide->focusOrder();
    order += {m_showBasicButton, m_upnpPortEdit, m_httpPortEdit, m_deviceIdEdit, m_deviceTypeEdit,
              m_userEdit, m_passwordEdit, m_deviceNameEdit, m_macEdit, m_ipTypeBox, m_staticIpEdit, m_gatewayEdit,
              m_maskEdit, m_setBasicButton, m_saveSettingsButton, m_webUpButton};
    const IoCountsPanel *strip = m_ioArea->configStrip();
    order += {strip->m_outputsEdit, strip->m_inputsEdit, strip->m_pwmEdit, strip->m_applyButton,
              m_ioArea->m_outputPanel->ctrlOnButton(), m_ioArea->m_outputPanel->ctrlOffButton(), m_ioArea->m_outputPanel->ctrlNotButton()};
    for (int i = 0; i < m_ioArea->m_outputPanel->itemsCount(); ++i)
        order += m_ioArea->m_outputPanel->fGet(i);
    order += m_ioArea->m_inputPanel->watchBox();
    for (int i = 0; i < m_ioArea->m_pwmPanel->itemsCount(); ++i) {
        const PwmChannelControl *unit = m_ioArea->m_pwmPanel->fGet(i);
        order += {unit->trackBar(), unit->frequencyBox(), unit->frequencyButton()};
    }
    chainAfterWindowStart(order);
}

void MainWindow::chainAfterWindowStart(const QList<QWidget *> &order)
{
    if (order.isEmpty())
        return;
    // Tiles are made after the buttons, so they would come last: the first
    // control goes right after the window, where Tab starts.
    const Qt::FocusPolicy policy = focusPolicy();
    setFocusPolicy(Qt::TabFocus);
    setTabOrder(this, order.first());
    setFocusPolicy(policy);
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

// --- settings -------------------------------------------------------------------

void MainWindow::loadDevList()
{
    m_deviceSide->loadDeviceList();
}

QList<DeviceListEntry> MainWindow::devListEntries() const
{
    return m_devices->toEntries();
}

void MainWindow::showSaveFailure()
{
    m_deviceSide->showSaveFailure();
}

bool MainWindow::saveDevList()
{
    return m_deviceSide->saveDeviceList();
}

// --- status line ----------------------------------------------------------------

void MainWindow::stateInfo(int index, const QString &str)
{
    if (index < 0 || index >= 3)
        return;
    m_statusPanels[index]->setText(QLatin1Char(' ') + str);
}

QString MainWindow::stateText(int index) const
{
    return index >= 0 && index < 3 ? m_statusPanels[index]->text() : QString();
}

// --- showing and closing --------------------------------------------------------

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        formShow();
}

void MainWindow::formShow()
{
    openUdpSvr();
    drawBasicData();
    basicLayout();
    m_ioArea->sizeChange();
}

void MainWindow::drawBasicData()
{
    m_basicDataPicture->newCanvas();
    const ColorScheme scheme = ColorScheme::current();
    drawSectionFrame(m_basicDataPicture, m_basicDataPicture->width() - 1, m_basicDataPicture->height() - 1,
              scheme.color(ColorScheme::Role::Surface), scheme.color(ColorScheme::Role::SectionBorder));
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (isPaletteChange(event) && m_showBasicButton)
        applyIconColours();
    // The pictures behind the basic settings were drawn in the old colours.
    if (isPaletteChange(event) && m_basicDataPicture && !m_basicDataPicture->canvas().isNull()) {
        drawBasicData();
        basicLayout();
        updateIpTypeFields();
    }
}

void MainWindow::applyIconColours()
{
    // Blue strokes on the buttons, lightened on a dark button.
    const QColor accent = ColorScheme::current().color(ColorScheme::Role::IconAccent);
    const QSize s12(12, 12);
    m_chevronPixmaps = {accentAssetPixmap(QStringLiteral("chevron_down12"), s12, accent),
             accentAssetPixmap(QStringLiteral("chevron_up12"), s12, accent)};
    m_showBasicButton->setIcon(QIcon(imgListBitmap(m_chevronPixmaps, m_basicShown ? 1 : 0)));
}

void MainWindow::openUdpSvr()
{
    stateInfo(1, langText(QStringLiteral("lang_Hint_DevNum")) + QLatin1Char('0'));
    if (!m_search->open())
        stateInfo(0, langText(QStringLiteral("lang_Hint_UDPPortInUse")));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    formClose();
    event->accept();
}

void MainWindow::formClose()
{
    if (m_closed)
        return;
    m_closed = true;
    if (!saveDevList())
        showSaveFailure();
    m_deviceSide->closeList();
    emit closed();
}

// --- menu -----------------------------------------------------------------------

void MainWindow::menuClick(QAction *sender)
{
    menuClickTag(sender->data().toInt());
}

void MainWindow::menuClickTag(int tag)
{
    switch (tag) {
    case TagShowWelcom:
        // A checkable entry has already flipped its mark when triggered.
        m_session.setWelcomeScreen(m_welcomeAction->isChecked());
        if (!m_session.saveWelcomeScreen())
            stateInfo(0, langText(QStringLiteral("lang_Hint_IniWriteErr")));
        break;
    case TagLanguage:
        if (!m_languageSwitch || !m_languageSwitch())
            stateInfo(0, langText(QStringLiteral("lang_Hint_IniWriteErr")));
        break;
    case TagAbout:
        emit aboutRequested();
        break;
    case TagUpgradeWeb:
        m_webUpButton->click();
        break;
    case TagExit:
        close();
        break;
    default:
        break;
    }
}

void MainWindow::n1Click()
{
    emit trafficWindowRequested();
}

// --- basic-settings panel -------------------------------------------------------

void MainWindow::pnlIotCtrlResize()
{
    basicLayout();
    if (m_ioArea)
        m_ioArea->sizeChange();
}

void MainWindow::btnShowBasicClick()
{
    m_basicShown = !m_basicShown;
    m_basicPanel->setFixedHeight(m_basicShown ? BasicExpandedHeight : BasicCollapsedHeight);
    m_showBasicButton->setIcon(QIcon(imgListBitmap(m_chevronPixmaps, m_basicShown ? 1 : 0)));
    showBasicData();
    // The I/O panels move below the band now, not on the next layout pass.
    m_settingsScroll->fitContent();
    basicLayout();
}

void MainWindow::basicLayout()
{
    m_basicPicture->setGeometry(m_basicPanel->rect());
    m_basicPicture->lower();
    m_basicPicture->newCanvas();
    const ColorScheme scheme = ColorScheme::current();
    drawSectionFrame(m_basicPicture, m_basicPicture->width() - 1, m_basicPicture->height() - 1, scheme.color(ColorScheme::Role::Section),
              scheme.color(ColorScheme::Role::SectionBorder));

    // The band's layout centres the fields and the buttons. A hidden window
    // gets no resize events, so its layout is told to run again.
    m_basicPanel->layout()->invalidate();
    m_basicPanel->layout()->activate();
}

void MainWindow::onDynamicHeightToPanel(QObject *, int height)
{
    m_ioAreaPanel->setFixedHeight(height);
    m_settingsScroll->fitContent();
}

void MainWindow::cbbIpTypeChange()
{
    updateIpTypeFields();
}

// --- handlers the device and I/O logic fill ---------------------------------------

namespace {

// The status line's text for what the I/O link reported.
QString ioReportText(const IoSession::Report &r)
{
    using R = IoSession::Report;
    switch (r.kind) {
    case R::Failed: return langText("lang_Hint_IOTFailed");
    case R::Busy: return langText("lang_Hint_IOTBusy");
    case R::OutputSwitched:
        return langText("lang_Hint_Output") + QString::number(r.channel) + QStringLiteral("：")
               + langText(r.on ? "lang_Hint_ON" : "lang_Hint_OFF");
    case R::AllOn: return langText("lang_Hint_IOTOutAllON");
    case R::AllOff: return langText("lang_Hint_IOTOutAllOFF");
    case R::Inverted: return langText("lang_Hint_IOTOutAllNot");
    case R::OutputsRead: return langText("lang_Hint_ReadOutput");
    case R::InputsRead: return langText("lang_Hint_ReadInput");
    case R::PwmDuty:
        return langText("lang_Hint_PWM") + QString::number(r.channel) + QLatin1Char(' ')
               + langText("lang_Lbl_DevPWMPercentage") + QString::number(r.value) + QLatin1Char('%');
    case R::PwmFrequency:
        return langText("lang_Hint_PWM") + QString::number(r.channel) + QLatin1Char(' ')
               + langText("lang_Lbl_DevPWMFrequency") + QString::number(r.value);
    case R::PwmRead: return langText("lang_Hint_ReadPWM");
    case R::NoSuchChannel: return langText("lang_Hint_SoftErr");
    case R::Counts:
        return langText("lang_Hint_InputCount") + QString::number(r.value) + QStringLiteral("  ")
               + langText("lang_Hint_OutputCount") + QString::number(r.value2);
    case R::CountsRefused:
        return langText("lang_Hint_IOTCountsRefused").arg(r.value).arg(r.value2).arg(r.channel);
    case R::Saved: return langText("lang_Hint_IOTSave");
    case R::TimedOut: return langText("lang_Hint_OverTime");
    }
    return QString();
}

} // namespace

void MainWindow::connectEngine()
{
    m_devices = &m_engine.devices();
    m_udpLink = &m_engine.udpLink();
    m_search = &m_engine.discovery();
    m_updater = &m_engine.updater();
    m_config = &m_engine.config();
    m_ioLink = &m_engine.ioSession();
    m_upload = &m_engine.upload();
    m_inputWatch = new InputWatch(*m_ioLink, this);
    m_inputWatch->setInterval(m_session.inputWatchMs());
    m_devices->setDefaultLogin(LogRecord::withCredentials(m_session.defaultUserName(), m_session.defaultPassword()));

    // Each frame clears the status line first, and shows the sending text
    // once it left; the traffic window sees both ways.
    connect(m_devices, &DeviceList::full, this,
            [this] { stateInfo(0, langText("lang_Hint_DevListFull").arg(DeviceList::capacity())); });
    connect(m_udpLink, &DeviceUdpLink::sending, this, [this] { m_statusPanels[0]->clear(); });
    connect(m_udpLink, &DeviceUdpLink::bytesSent, this, [this](const QByteArray &bytes) {
        stateInfo(0, langText("lang_Hint_Sending"));
        emit traffic(bytes, TagUDPSend);
    });
    connect(m_udpLink, &DeviceUdpLink::controllerDatagram, this,
            [this](const QByteArray &bytes) { emit traffic(bytes, TagUDPReceive); });
    connect(m_udpLink, &DeviceUdpLink::timedOut, this, [this] { stateInfo(0, langText("lang_Hint_OverTime")); });

    connect(m_search, &Discovery::searchStarting, this, [this] {
        m_ioLink->close();
        stateInfo(1, langText("lang_Hint_DevNum") + QLatin1Char('0'));
    });
    connect(m_search, &Discovery::statusReply, this, [this](Discovery::Status status, quint8 code) {
        switch (status) {
        case Discovery::Status::CheckError:
            stateInfo(0, langText("lang_Hint_CheckErr") + QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper());
            break;
        case Discovery::Status::Ack:
            stateInfo(0, langText("lang_Hint_ACK"));
            break;
        case Discovery::Status::OtherError:
            stateInfo(0, langText("lang_Hint_OtherErr"));
            break;
        }
    });
    connect(m_search, &Discovery::passwordRejected, this, [this] { stateInfo(0, langText("lang_Hint_PswdErr")); });
    connect(m_updater, &DeviceListUpdater::onlineCountReported, this,
            [this](int count) { stateInfo(1, langText("lang_Hint_DevNum") + QString::number(count)); });
    connect(m_updater, &DeviceListUpdater::recordApplied, this,
            [this](int, const DeviceParamRecord &record) { recordApplied(record); });
    // A refused login also ends the I/O link to that device.
    connect(m_updater, &DeviceListUpdater::loginRefused, this, [this] { m_ioLink->close(); });

    connect(m_ioLink, &IoSession::linkStateChanged, this, &MainWindow::ioLinkStateChanged);
    connect(m_ioLink, &IoSession::readSequenceStarted, this, &MainWindow::ioReadStarted);
    connect(m_ioLink, &IoSession::report, this, &MainWindow::ioLinkReport);
    connect(m_ioLink, &IoSession::countsChanged, this, &MainWindow::ioCountsChanged);
    connect(m_ioLink, &IoSession::outputsChanged, this, &MainWindow::ioOutputsChanged);
    connect(m_ioLink, &IoSession::outputChanged, this, [this](int index, bool on) {
        if (OutputButton *unit = m_ioArea ? m_ioArea->m_outputPanel->fGet(index) : nullptr)
            unit->setState(on);
    });
    connect(m_ioLink, &IoSession::inputsChanged, this, &MainWindow::ioInputsChanged);
    connect(m_ioLink, &IoSession::pwmDutyChanged, this, [this](int index, int duty) {
        if (PwmChannelControl *unit = m_ioArea ? m_ioArea->m_pwmPanel->fGet(index) : nullptr)
            unit->setPercentage(duty);
    });
    connect(m_ioLink, &IoSession::pwmFrequencyChanged, this, [this](int index, int frequency) {
        if (PwmChannelControl *unit = m_ioArea ? m_ioArea->m_pwmPanel->fGet(index) : nullptr)
            unit->setFrequency(frequency);
    });

    connect(m_upload, &WebUpload::starting, this, &MainWindow::uploadStarting);

    // Every request shows the sending text; the traffic window sees both ways.
    const auto sent = [this](const QByteArray &bytes) {
        // The watch's reads are not news for the status line.
        if (!m_inputWatch->isSending())
            stateInfo(0, langText("lang_Hint_Sending"));
        emit traffic(bytes, TagTCPSend);
    };
    const auto received = [this](const QByteArray &bytes) { emit traffic(bytes, TagTCPReceive); };
    connect(m_ioLink, &IoSession::bytesSent, this, sent);
    connect(m_ioLink, &IoSession::bytesReceived, this, received);
    connect(m_upload, &WebUpload::bytesSent, this, sent);
    connect(m_upload, &WebUpload::bytesReceived, this, received);
}

void MainWindow::ioLinkReport(const IoSession::Report &report)
{
    // While watched, the indicators show what a read found.
    if (report.kind == IoSession::Report::InputsRead && m_inputWatch->isRunning())
        return;
    stateInfo(0, ioReportText(report));
}

void MainWindow::ioCountsChanged()
{
    if (!m_ioArea)
        return;
    m_ioArea->setOutCount(m_ioLink->outputCount());
    m_ioArea->setInCount(m_ioLink->inputCount());
    m_ioArea->setPwmCount(m_ioLink->pwmCount());
    // The rebuilt panels' buttons joined the end of the focus chain.
    updateTabOrder();
}

void MainWindow::ioOutputsChanged()
{
    for (int i = 0; m_ioArea && i < m_ioArea->m_outputPanel->itemsCount(); ++i)
        m_ioArea->m_outputPanel->fGet(i)->setState(m_ioLink->output(i));
}

void MainWindow::ioInputsChanged()
{
    for (int i = 0; m_ioArea && i < m_ioArea->m_inputPanel->itemsCount(); ++i)
        m_ioArea->m_inputPanel->fGet(i)->setState(m_ioLink->input(i));
}

void MainWindow::showRefusal(IoSession::Refusal refusal)
{
    const char *key = nullptr;
    switch (refusal) {
    case IoSession::Refusal::None: return;
    case IoSession::Refusal::InOutOver24: key = "lang_Hint_IOTInOutOver24"; break;
    case IoSession::Refusal::PwmOver2: key = "lang_Hint_IOTPWMOver2"; break;
    case IoSession::Refusal::FrequencyOver: key = "lang_Hint_IOTPWMFrequencyOver"; break;
    }
    m_services.getDialogs().message(this, langText(key));
}

bool MainWindow::ioLinkOpenOrSay()
{
    if (m_ioLink->isConnected())
        return true;
    status("lang_Hint_NotConnected");
    return false;
}

// A value the device's rules refuse is said first, link or not; a value
// that passes goes out only over an open link.
void MainWindow::onConfigClick(QObject *, int inCount, int outCount, int pwmCount)
{
    const bool open = m_ioLink->isConnected();
    const IoSession::Refusal refusal = m_ioLink->configure(inCount, outCount, pwmCount);
    if (refusal != IoSession::Refusal::None)
        showRefusal(refusal);
    else if (!open)
        ioLinkOpenOrSay();
}

void MainWindow::onOutClick(QObject *sender)
{
    if (ioLinkOpenOrSay())
        m_ioLink->toggleOutput(panelTag(sender));
}

void MainWindow::onOutCtrlClick(QObject *sender)
{
    const int tag = panelTag(sender);
    if (tag >= 1 && tag <= 3 && !ioLinkOpenOrSay())
        return;
    switch (tag) {
    case 1: m_ioLink->switchAllOutputs(IoSession::AllOutputs::On); break;
    case 2: m_ioLink->switchAllOutputs(IoSession::AllOutputs::Off); break;
    case 3: m_ioLink->switchAllOutputs(IoSession::AllOutputs::Invert); break;
    default: break;
    }
}

void MainWindow::onPwmPercentageMouseUp(QObject *sender, int position)
{
    if (ioLinkOpenOrSay())
        m_ioLink->setPwmDuty(panelTag(sender), position);
}

void MainWindow::onPwmFrequencyClick(QObject *sender, int frequency)
{
    const bool open = m_ioLink->isConnected();
    const IoSession::Refusal refusal = m_ioLink->setPwmFrequency(panelTag(sender), frequency);
    if (refusal != IoSession::Refusal::None)
        showRefusal(refusal);
    else if (!open)
        ioLinkOpenOrSay();
}

void MainWindow::btnWebUpClick()
{
    // The watch rests while the upgrade window is open (it is modal: the
    // emit returns once it closed).
    m_inputWatchSwitch->setUpgradeWindowOpen(true);
    const auto resume = qScopeGuard([this] { m_inputWatchSwitch->setUpgradeWindowOpen(false); });
    // The current tile's address, also an empty one; without a tile the
    // window keeps the address it had.
    emit upgradeWindowRequested(m_devices->isValidIndex(m_currentDeviceIndex)
                                    ? std::optional<QString>(m_devices->at(m_currentDeviceIndex).addressText())
                                    : std::nullopt);
}
