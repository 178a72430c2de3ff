#include "mainwindow/MainWindow.h"

#include "InputWatch.h"
#include "mainwindow/InputWatchSwitch.h"

#include "assets/untAssets.h"
#include "protocol/udpframes.h"
#include "session/ProgramTexts.h"
#include "windows/KivoVersion.h"
#include "widgets/untAccess.h"
#include "widgets/untControls.h"
#include "windows/TrafficWindow.h"
#include "iopanel/untIOTCtrlUnit.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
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

// Tags of the menu entries that share MenuClick.
enum TMenuTag { TagShowWelcom = 1, TagLanguage = 3, TagAbout = 4, TagUpgradeWeb = 5, TagExit = 6 };

QPushButton *NewButton(QWidget *parent, const QRect &geometry)
{
    auto *button = new QPushButton(parent);
    button->setGeometry(geometry);
    return button;
}

} // namespace

MainWindow::MainWindow(Services &services, QWidget *parent) : MainWindow(services, nullptr, parent)
{
}

MainWindow::MainWindow(Services &services, DeviceEngine &engine, QWidget *parent)
    : MainWindow(services, &engine, parent)
{
}

MainWindow::MainWindow(Services &services, DeviceEngine *engine, QWidget *parent)
    : QMainWindow(parent),
      FServices(services),
      FOwnEngine(engine ? nullptr : std::make_unique<DeviceEngine>(services)),
      FEngine(engine ? *engine : *FOwnEngine)
{
    CreateControls();
    FormCreate();
}

MainWindow::~MainWindow() = default;

// --- construction ---------------------------------------------------------------

void MainWindow::LoadImageLists()
{
    const QSize s24(24, 24), s16(16, 16);
    il_Dev = {AssetPixmap(QStringLiteral("device24"), s24), AssetPixmap(QStringLiteral("arrow_down24"), s24),
              AssetPixmap(QStringLiteral("arrow_up24"), s24)};
    il_Dev16 = {AssetPixmap(QStringLiteral("row_io16"), s16), AssetPixmap(QStringLiteral("row_id16"), s16),
                AssetPixmap(QStringLiteral("row_mac16"), s16), AssetPixmap(QStringLiteral("row_ip16"), s16),
                AssetPixmap(QStringLiteral("all_on16"), s16), AssetPixmap(QStringLiteral("all_off16"), s16),
                AssetPixmap(QStringLiteral("all_not16"), s16)};
    il_24 = {AssetPixmap(QStringLiteral("out_off24"), s24), AssetPixmap(QStringLiteral("out_on24"), s24)};
}

void MainWindow::CreateControls()
{
    setFont(KivoFont(FontMSSansSerif, 11));
    setWindowIcon(QIcon(AssetPixmap(QStringLiteral("logo"))));
    LoadImageLists();

    // Menu: tagged entries share MenuClick; the debug entry stays hidden.
    mm1 = menuBar();
    N3 = mm1->addMenu(QStringLiteral("设备(&D)"));
    N7 = N3->addAction(QStringLiteral("显示欢迎界面(&S)"));
    N7->setCheckable(true);
    N7->setData(int(TagShowWelcom));
    N4 = N3->addAction(QStringLiteral("升级网页(&W)"));
    N4->setData(int(TagUpgradeWeb));
    N5 = N3->addSeparator();
    N6 = N3->addAction(QStringLiteral("退出"));
    N6->setData(int(TagExit));
    English1 = mm1->addAction(QStringLiteral("English(&L)"));
    English1->setData(int(TagLanguage));
    N2 = mm1->addAction(QStringLiteral("关于(&A)"));
    N2->setData(int(TagAbout));
    N1 = mm1->addAction(QStringLiteral("调试"));
    N1->setVisible(false);
    for (QAction *action : {N7, N4, N6, English1, N2})
        connect(action, &QAction::triggered, this, [this, action] { MenuClick(action); });
    connect(N1, &QAction::triggered, this, &MainWindow::N1Click);
    // The hidden entry's window, from the keyboard.
    auto *trafficWindow = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), this);
    trafficWindow->setObjectName(QStringLiteral("sc_TrafficWindow"));
    connect(trafficWindow, &QShortcut::activated, this, &MainWindow::N1Click);
    CreateListFileMenu();
    CreateBatchMenu();

    // pnl_IOT fills the window: device column left, settings right, status below.
    pnl_IOT = new TPanel;
    pnl_IOT->SetColor(ColorScheme::Role::Surface);
    pnl_IOT->setMinimumSize(ClientWidth, ClientHeight);
    setCentralWidget(pnl_IOT);
    auto *column = new QVBoxLayout(pnl_IOT);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);

    stat_IOT = new QStatusBar(pnl_IOT);
    stat_IOT->setSizeGripEnabled(false);
    stat_IOT->setFixedHeight(StatusHeight);
    for (int i = 0; i < 3; ++i) {
        stat_Panels[i] = new QLabel(stat_IOT);
        stat_Panels[i]->setTextFormat(Qt::PlainText);
        stat_Panels[i]->setFixedWidth(StatusWidths[i]);
        stat_Panels[i]->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        stat_IOT->addWidget(stat_Panels[i]);
    }
    column->addWidget(stat_IOT);

    const int bodyHeight = ClientHeight - StatusHeight;
    pnl_Dev = new TPanel(pnl_IOT);
    pnl_Dev->SetColor(ColorScheme::Role::DeviceColumn);
    pnl_Dev->setFixedWidth(DevPanelWidth);
    pnl_Dev->resize(DevPanelWidth, bodyHeight);
    row->addWidget(pnl_Dev);

    img_In_ON = new TKivoImage(pnl_Dev);
    img_In_ON->setGeometry(192, 19, 40, 40);
    img_In_ON->setPicture(AssetPixmap(QStringLiteral("in_on40"), QSize(40, 40)));
    img_In_OFF = new TKivoImage(pnl_Dev);
    img_In_OFF->setGeometry(238, 19, 40, 40);
    img_In_OFF->setPicture(AssetPixmap(QStringLiteral("in_off40"), QSize(40, 40)));

    btn_Search = NewButton(pnl_Dev, QRect(22, 555, 130, 35));
    btn_AddDev = NewButton(pnl_Dev, QRect(169, 555, 130, 35));
    btn_AddDev->setIcon(QIcon(AssetPixmap(QStringLiteral("add16"), QSize(16, 16))));
    // The column: the list (with its filter box, InitIOT) from the top, the
    // two buttons at a fixed distance from the bottom.
    auto *devColumn = new QVBoxLayout(pnl_Dev);
    devColumn->setContentsMargins(DevColumnMargin, DevColumnMargin, DevPanelWidth - DevColumnMargin - DevListWidth,
                                  DevColumnBottom);
    devColumn->setSpacing(0);
    devColumn->addSpacing(DevListToButtons);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(btn_Search->x() - DevColumnMargin, 0, 0, 0);
    buttons->setSpacing(btn_AddDev->x() - btn_Search->geometry().right() - 1);
    for (QPushButton *button : {btn_Search, btn_AddDev}) {
        button->setFixedSize(button->size());
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    devColumn->addLayout(buttons);

    pnl_CtrlBasic = new TPanel(pnl_IOT);
    pnl_CtrlBasic->SetColor(ColorScheme::Role::Surface);
    row->addWidget(pnl_CtrlBasic, 1);
    auto *right = new QVBoxLayout(pnl_CtrlBasic);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);

    pnl_Title = new TPanel(pnl_CtrlBasic);
    pnl_Title->SetColor(ColorScheme::Role::Surface);
    pnl_Title->setFixedHeight(TitleHeight);
    lbl_Edt_Info = NewLabel(pnl_Title, QRect(30, 12, 300, 20));
    lbl_Edt_Info->setFont(KivoFont(FontYaHei, 15, true));
    lbl_Edt_Info->setText(QStringLiteral("关于 Tarvex 的控制信息"));
    right->addWidget(pnl_Title);

    scrlbx_DevList = new TScrollBox(pnl_CtrlBasic);
    scrlbx_DevList->Content()->SetColor(ColorScheme::Role::Surface);
    scrlbx_DevList->verticalScrollBar()->setSingleStep(50);
    scrlbx_DevList->verticalScrollBar()->setTracking(true);
    right->addWidget(scrlbx_DevList, 1);
    TPanel *content = scrlbx_DevList->Content();
    content->resize(ClientWidth - DevPanelWidth, bodyHeight - TitleHeight);

    CreateBasicPanel(content);

    pnl_IOTCtrl = new TPanel(content);
    pnl_IOTCtrl->SetColor(ColorScheme::Role::Surface);
    pnl_IOTCtrl->resize(600, 500);
    pnl_IOTCtrl->setFixedHeight(500);
    // The settings band, then the I/O panels below it; both as wide as the
    // view allows, the content as tall as they are.
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(ContentLeft, ContentTop, ContentRight, 0);
    contentColumn->setSpacing(BasicToIOTCtrlGap);
    contentColumn->addWidget(pnl_Basic);
    contentColumn->addWidget(pnl_IOTCtrl);
    contentColumn->addStretch(1);
    scrlbx_DevList->FitContent();
    connect(pnl_IOTCtrl, &TPanel::Resized, this, &MainWindow::pnl_IOTCtrlResize);

    ConnectEngine();

    connect(btn_Search, &QPushButton::clicked, this, &MainWindow::btn_SearchClick);
    connect(btn_AddDev, &QPushButton::clicked, this, &MainWindow::btn_AddDevClick);
    connect(btn_ShowBasic, &QPushButton::clicked, this, &MainWindow::btn_ShowBasicClick);
    connect(btn_SetBasic, &QPushButton::clicked, this, &MainWindow::btn_SetBasicClick);
    connect(btn_UDP_Save, &QPushButton::clicked, this, &MainWindow::btn_UDP_SaveClick);
    connect(btn_WebUp, &QPushButton::clicked, this, &MainWindow::btn_WebUpClick);
    connect(cbb_IPType, &QComboBox::activated, this, &MainWindow::cbb_IPTypeChange);
    NameControls();

    // Normal size centred on the screen; the window starts maximized.
    resize(ClientWidth, ClientHeight + mm1->sizeHint().height());
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowState(Qt::WindowMaximized);
}

TLabeledEdit *MainWindow::NewField(int maxLength, bool digitsOnly)
{
    auto *edit = new TLabeledEdit(pnl_Basic_Data, TLabeledEdit::lpLeft);
    edit->EditLabel()->setFont(KivoFont(FontYaHei, 12));
    edit->setFixedSize(121, 21);
    if (maxLength > 0)
        edit->SetTypingLimit(maxLength);
    edit->SetNumbersOnly(digitsOnly);
    return edit;
}

void MainWindow::CreateBasicPanel(QWidget *parent)
{
    pnl_Basic = new TPanel(parent);
    pnl_Basic->resize(600, BasicCollapsedHeight);
    pnl_Basic->setFixedHeight(BasicCollapsedHeight);
    // Its texts are clipped rather than widening the view past its width.
    pnl_Basic->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    img_Basic = new TKivoImage(pnl_Basic);
    img_Basic->setGeometry(pnl_Basic->rect());

    lbl_Basic = NewLabel(pnl_Basic, QRect(25, 10, 300, 20));
    lbl_Basic->setFont(KivoFont(FontYaHei, 13, true));
    lbl_BasicInfo = NewLabel(pnl_Basic, QRect(25, 31, 400, 20));
    lbl_BasicInfo->setFont(KivoFont(FontYaHei, 12));

    btn_ShowBasic = NewButton(pnl_Basic, QRect(438, 16, 137, 30));
    // The glyph stands right of the caption.
    btn_ShowBasic->setLayoutDirection(Qt::RightToLeft);
    btn_ShowBasic->setIconSize(QSize(12, 12));
    ApplyIconColours();

    pnl_Basic_Data = new TPanel(pnl_Basic);
    pnl_Basic_Data->SetColor(ColorScheme::Role::Surface);
    pnl_Basic_Data->setFixedSize(550, 209);
    img_BasicWhite = new TKivoImage(pnl_Basic_Data);
    img_BasicWhite->setGeometry(0, 0, 550, 209);
    connect(img_BasicWhite, &TKivoImage::canvasRatioChanged, this, &MainWindow::DrawBasicData);

    lbledt_UPNP = NewField(5, true);
    lbledt_Http = NewField(5, true);
    lbledt_DevID = NewField(5, true);
    lbledt_DevType = NewField(1, true);
    lbledt_User = NewField(5, false);
    lbledt_PSD = NewField(5, false);
    lbledt_PSD->setEchoMode(QLineEdit::Password);
    ShowPasswordStars(lbledt_PSD);
    lbledt_DevName = NewField(16, false);
    lbledt_MAC = NewField(0, false);

    lbl_IPType = NewLabel(pnl_Basic_Data, QRect(302, 80, 58, 20));
    lbl_IPType->setFont(KivoFont(FontYaHei, 12));
    lbl_IPType->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cbb_IPType = new QComboBox(pnl_Basic_Data);
    cbb_IPType->setEditable(false);
    cbb_IPType->setFixedSize(120, 22);
    cbb_IPType->addItems({QStringLiteral("DHCP/动态IP"), QStringLiteral("静态IP")});
    cbb_IPType->setCurrentIndex(0);

    lbledt_StaticIP = NewField(0, false);
    lbledt_Gateway = NewField(0, false);
    lbledt_Mask = NewField(0, false);

    btn_SetBasic = NewButton(pnl_Basic, QRect(100, 283, 120, 35));
    btn_UDP_Save = NewButton(pnl_Basic, QRect(240, 283, 120, 35));
    btn_WebUp = NewButton(pnl_Basic, QRect(380, 283, 120, 35));
    LayOutBasicPanel();
    ShowBasicData();
}

void MainWindow::LayOutBasicPanel()
{
    // The fields: two columns of edits, their captions left of each.
    auto *fieldColumns = new QHBoxLayout(pnl_Basic_Data);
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
    ipType->addWidget(cbb_IPType);
    column({field(lbledt_UPNP), field(lbledt_Http), field(lbledt_DevID), field(lbledt_DevType), field(lbledt_User),
            field(lbledt_PSD)});
    column({field(lbledt_DevName), field(lbledt_MAC), ipType, field(lbledt_StaticIP), field(lbledt_Gateway),
            field(lbledt_Mask)});
    fieldColumns->addStretch(1);
    fieldColumns->activate();

    // The band: title and hint left, the toggle right; below them, while
    // expanded, the fields and the three buttons, each centred.
    auto *band = new QVBoxLayout(pnl_Basic);
    band->setContentsMargins(0, 0, 0, 0);
    band->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(BasicInset, 0, BasicInset, 0);
    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, BasicTitleTop, 0, 0);
    titles->setSpacing(1);
    for (QLabel *label : {lbl_Basic, lbl_BasicInfo}) {
        label->setFixedHeight(label->height());
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        titles->addWidget(label);
    }
    header->addLayout(titles, 1);
    auto *toggle = new QVBoxLayout;
    toggle->setContentsMargins(0, BasicToggleTop, 0, 0);
    btn_ShowBasic->setFixedSize(btn_ShowBasic->size());
    toggle->addWidget(btn_ShowBasic);
    toggle->addStretch(1);
    header->addLayout(toggle);
    band->addLayout(header);

    // The gaps above and below these rows are set while they show (ShowBasicData).
    auto *fields = new QHBoxLayout;
    fields->addWidget(pnl_Basic_Data, 0, Qt::AlignHCenter);
    band->addLayout(fields);
    FBasicFieldsRow = fields;

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(BasicButtonGap);
    buttons->addStretch(1);
    for (QPushButton *button : {btn_SetBasic, btn_UDP_Save, btn_WebUp}) {
        button->setFixedSize(button->size());
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    band->addLayout(buttons);
    FBasicButtonsRow = buttons;
    band->addStretch(1);
}

void MainWindow::ShowBasicData()
{
    for (QWidget *part : {static_cast<QWidget *>(pnl_Basic_Data), static_cast<QWidget *>(btn_SetBasic),
                          static_cast<QWidget *>(btn_UDP_Save), static_cast<QWidget *>(btn_WebUp)})
        part->setVisible(ShowBasic);
    // Collapsed, the rows take no room at all: the title strip fills the band.
    const int titlesBottom = BasicTitleTop + lbl_Basic->height() + 1 + lbl_BasicInfo->height();
    const int fieldsTop = BasicCollapsedHeight - titlesBottom;
    FBasicFieldsRow->setContentsMargins(0, ShowBasic ? fieldsTop : 0, 0, 0);
    FBasicButtonsRow->setContentsMargins(
        0, ShowBasic ? BasicButtonsTop - BasicCollapsedHeight - pnl_Basic_Data->height() : 0, 0,
        ShowBasic ? BasicExpandedHeight - BasicButtonsTop - btn_SetBasic->height() : 0);
}

void MainWindow::NameControls()
{
    setObjectName(QStringLiteral("frm_Main"));
    const std::pair<QObject *, const char *> names[] = {
        {mm1, "mm1"}, {N3, "N3"}, {N7, "N7"}, {N4, "N4"}, {N5, "N5"}, {N6, "N6"}, {English1, "English1"},
        {N2, "N2"}, {N1, "N1"}, {pnl_IOT, "pnl_IOT"}, {stat_IOT, "stat_IOT"}, {pnl_Dev, "pnl_Dev"},
        {img_In_ON, "img_In_ON"}, {img_In_OFF, "img_In_OFF"}, {btn_Search, "btn_Search"}, {btn_AddDev, "btn_AddDev"},
        {pnl_CtrlBasic, "pnl_CtrlBasic"}, {pnl_Title, "pnl_Title"}, {lbl_Edt_Info, "lbl_Edt_Info"},
        {scrlbx_DevList, "scrlbx_DevList"}, {pnl_Basic, "pnl_Basic"}, {img_Basic, "img_Basic"},
        {lbl_Basic, "lbl_Basic"}, {lbl_BasicInfo, "lbl_BasicInfo"}, {btn_ShowBasic, "btn_ShowBasic"},
        {pnl_Basic_Data, "pnl_Basic_Data"}, {img_BasicWhite, "img_BasicWhite"}, {lbledt_UPNP, "lbledt_UPNP"},
        {lbledt_Http, "lbledt_Http"}, {lbledt_DevID, "lbledt_DevID"}, {lbledt_DevType, "lbledt_DevType"},
        {lbledt_User, "lbledt_User"}, {lbledt_PSD, "lbledt_PSD"}, {lbledt_DevName, "lbledt_DevName"},
        {lbledt_MAC, "lbledt_MAC"}, {lbl_IPType, "lbl_IPType"}, {cbb_IPType, "cbb_IPType"},
        {lbledt_StaticIP, "lbledt_StaticIP"}, {lbledt_Gateway, "lbledt_Gateway"}, {lbledt_Mask, "lbledt_Mask"},
        {btn_SetBasic, "btn_SetBasic"}, {btn_UDP_Save, "btn_UDP_Save"}, {btn_WebUp, "btn_WebUp"},
        {pnl_IOTCtrl, "pnl_IOTCtrl"}};
    for (const auto &[object, name] : names)
        object->setObjectName(QLatin1String(name));
    for (int i = 0; i < 3; ++i)
        stat_Panels[i]->setObjectName(QStringLiteral("stat_IOT_Panel%1").arg(i));
    // The two scroll boxes only hold controls; the focus goes to those.
    scrlbx_DevList->setFocusPolicy(Qt::NoFocus);
}

void MainWindow::DescribeControls()
{
    const auto caption = [](const char *key) { return SpokenCaption(LangText(key)); };
    SetAccessibleTexts(this, windowTitle());
    SetAccessibleTexts(btn_Search, btn_Search->text());
    SetAccessibleTexts(btn_AddDev, btn_AddDev->text(), caption("lang_Hint_InputRemoteIP"));
    SetAccessibleTexts(btn_ShowBasic, btn_ShowBasic->text(), lbl_BasicInfo->text());
    for (TLabeledEdit *edit : pnl_Basic_Data->findChildren<TLabeledEdit *>(Qt::FindDirectChildrenOnly))
        SetAccessibleTexts(edit, SpokenCaption(edit->EditLabel()->text()));
    SetAccessibleTexts(cbb_IPType, caption("lang_Lbl_IPType"));
    SetAccessibleTexts(btn_SetBasic, SpokenCaption(btn_SetBasic->text()) + QStringLiteral(": ")
                                         + LangText("lang_Acc_SetBasic"));
    SetAccessibleTexts(btn_UDP_Save, btn_UDP_Save->text());
    SetAccessibleTexts(btn_WebUp, btn_WebUp->text());
    if (IOTDev)
        SetAccessibleTexts(IOTDev, caption("lang_Hint_DevNum"));
    if (edt_DevFilter)
        SetAccessibleTexts(edt_DevFilter, edt_DevFilter->placeholderText());
}

void MainWindow::RetranslateFilter()
{
    if (edt_DevFilter)
        edt_DevFilter->setPlaceholderText(LangText("lang_Hint_DevFilter"));
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // From the filter box the down arrow goes on to the first tile shown,
    // Escape empties the box.
    if (watched == edt_DevFilter && event->type() == QEvent::KeyPress && IOTDev) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down) {
            IOTDev->FocusTile(IOTDev->NextShownTile(-1));
            return true;
        }
        if (key == Qt::Key_Escape && !edt_DevFilter->text().isEmpty()) {
            edt_DevFilter->clear();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::FormCreate()
{
    Retranslate();
    InitIOT();
    N7->setChecked(WelcomScreen);
}

void MainWindow::Retranslate()
{
    setWindowTitle(ProgramTitle());
    N3->setTitle(LangText("lang_Menu_Device"));
    N7->setText(LangText("lang_Menu_ShowWelcom"));
    N4->setText(LangText("lang_Menu_UpgradeWeb"));
    N6->setText(LangText("lang_Menu_Exit"));
    English1->setText(LangText("lang_Menu_lang"));
    N2->setText(LangText("lang_Menu_About"));
    RetranslateListFileMenu();
    RetranslateBatchMenu();
    btn_Search->setText(LangText("lang_Btn_SearchDev"));
    btn_AddDev->setText(LangText("lang_Btn_AddDev"));
    lbl_Edt_Info->setText(LangText("lang_Lbl_IOTCtrlTitle"));
    lbl_Basic->setText(LangText("lang_Lbl_BasicConfig"));
    lbl_BasicInfo->setText(LangText("lang_Lbl_BasicConfigInfo"));
    btn_ShowBasic->setText(LangText("lang_Btn_DisBasicConfig"));
    btn_SetBasic->setText(LangText("lang_Btn_BasicConfig"));
    btn_UDP_Save->setText(LangText("lang_Btn_SaveAndRestart"));
    btn_WebUp->setText(LangText("lang_Btn_UpWeb"));
    lbledt_UPNP->SetLabelText(LangText("lang_Lbl_UPNPPort"));
    lbledt_Http->SetLabelText(LangText("lang_Lbl_HTTPPort"));
    lbledt_DevID->SetLabelText(LangText("lang_Lbl_DevID"));
    lbledt_DevType->SetLabelText(LangText("lang_Lbl_DevIDType"));
    lbledt_User->SetLabelText(LangText("lang_Lbl_UserName"));
    lbledt_PSD->SetLabelText(LangText("lang_Lbl_Password"));
    lbledt_DevName->SetLabelText(LangText("lang_Lbl_DevName"));
    lbledt_MAC->SetLabelText(LangText("lang_Lbl_MAC"));
    lbl_IPType->setText(LangText("lang_Lbl_IPType"));
    cbb_IPType->setItemText(0, LangText("lang_cbb_DHCP"));
    cbb_IPType->setItemText(1, LangText("lang_cbb_StaticIP"));
    cbb_IPType->setCurrentIndex(0);
    lbledt_StaticIP->SetLabelText(LangText("lang_Lbl_StaticIP"));
    lbledt_Gateway->SetLabelText(LangText("lang_Lbl_Gateway"));
    lbledt_Mask->SetLabelText(LangText("lang_Lbl_SubnetMask"));
    FitTexts();
    DescribeControls();
}

void MainWindow::FitTexts()
{
    // Right-aligned against the combo box, as the fields' captions are
    // against their edits.
    const int width = lbl_IPType->sizeHint().width();
    lbl_IPType->setGeometry(cbb_IPType->x() - IPTypeCaptionGap - width, lbl_IPType->y(), width,
                            lbl_IPType->height());
}

void MainWindow::InitIOT()
{
    // The list box lies over the two input pictures it hands on.
    IOTDev = new TKivo_IOTScrollBox(*Devices, pnl_Dev);
    IOTDev->IOTImgList_Dev = &il_Dev;
    IOTDev->IOTImgList_Dev16 = &il_Dev16;
    IOTDev->setFrameShape(QFrame::NoFrame);
    IOTDev->setObjectName(QStringLiteral("IOTDev"));
    IOTDev->setFocusPolicy(Qt::NoFocus);
    connect(IOTDev, &TKivo_IOTScrollBox::OnIOTDevClick, this, &MainWindow::OnIOTDevClick);
    WatchAddressMarks();
    ConnectBatchMenu();
    // The filter box takes its room from the top of the list.
    edt_DevFilter = new QLineEdit(pnl_Dev);
    edt_DevFilter->setObjectName(QStringLiteral("edt_DevFilter"));
    edt_DevFilter->setFixedSize(TKivo_IOTDev::TileWidth, FilterHeight);
    edt_DevFilter->setClearButtonEnabled(true);
    SchemeFill::attach(edt_DevFilter, ColorScheme::Role::PlaceholderText, QPalette::PlaceholderText);
    edt_DevFilter->installEventFilter(this);
    connect(edt_DevFilter, &QLineEdit::textChanged, IOTDev, &TKivo_IOTScrollBox::SetFilterText);
    auto *devColumn = static_cast<QVBoxLayout *>(pnl_Dev->layout());
    auto *filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(TKivo_IOTDev::TileLeft, 0, 0, 0);
    filterRow->addWidget(edt_DevFilter);
    filterRow->addStretch(1);
    devColumn->insertLayout(0, filterRow);
    devColumn->insertSpacing(1, FilterGap);
    devColumn->insertWidget(2, IOTDev, 1);
    // The two input pictures are only held here for the input panel; the
    // list covered them, and the filter box would no longer.
    img_In_ON->hide();
    img_In_OFF->hide();
    auto *findDevice = new QShortcut(QKeySequence::Find, this);
    connect(findDevice, &QShortcut::activated, edt_DevFilter, [this] {
        edt_DevFilter->setFocus(Qt::ShortcutFocusReason);
        edt_DevFilter->selectAll();
    });
    RetranslateFilter();

    IOTCtrl = new TKivo_IOTCtrl(pnl_IOTCtrl);
    IOTCtrl->setObjectName(QStringLiteral("IOTCtrl"));
    IOTCtrl->SetDialogs(&FServices.GetDialogs());
    // Connected before the panels are filled, so that the first height
    // report already sizes pnl_IOTCtrl.
    connect(IOTCtrl, &TKivo_IOTCtrl::OnDynamicHeightToPanel, this, &MainWindow::OnDynamicHeightToPanel);
    IOTCtrl->IOT_In->Init(img_In_ON->picture(), img_In_OFF->picture());
    IOTCtrl->IOT_Out->Init(ImgListBitmap(il_24, 1), ImgListBitmap(il_24, 0), ImgListBitmap(il_Dev16, 4),
                           ImgListBitmap(il_Dev16, 5), ImgListBitmap(il_Dev16, 6));
    // Replies before the device's own counts act on the panels shown.
    IoLink->assumeCounts(IOTCtrl->OutCount(), IOTCtrl->InCount(), IOTCtrl->PWMCount());
    connect(IOTCtrl, &TKivo_IOTCtrl::OnConfigClick, this, &MainWindow::OnConfigClick);
    connect(IOTCtrl, &TKivo_IOTCtrl::OnOutClick, this, &MainWindow::OnOutClick);
    connect(IOTCtrl, &TKivo_IOTCtrl::OnOutCtrlClick, this, &MainWindow::OnOutCtrlClick);
    connect(IOTCtrl, &TKivo_IOTCtrl::OnPWMPercentageMouseUp, this, &MainWindow::OnPWMPercentageMouseUp);
    connect(IOTCtrl, &TKivo_IOTCtrl::OnPWMFrequencyClick, this, &MainWindow::OnPWMFrequencyClick);
    InputsWatchSwitch = new InputWatchSwitch(*IOTCtrl->IOT_In->WatchBox(), *InputsWatch, *IoLink, *Upload, this);
    // New tiles and rebuilt panels join the end of the focus chain; put
    // them back in reading order. Connected after the list box, so the
    // tiles exist by then.
    // A new tile goes in after the last one; a removed one leaves the
    // order of the others as it was.
    connect(Devices, &DeviceList::added, this, &MainWindow::PlaceTileFocus);
    DescribeControls();

    LoadDevList();
    UpdateTabOrder();
}

void MainWindow::UpdateTabOrder()
{
    if (!IOTDev || !IOTCtrl)
        return;
    QList<QWidget *> order{edt_DevFilter};
    for (int i = 0; i < IOTDev->Count(); ++i)
        order += IOTDev->FGet(i);
    order += {btn_Search, btn_AddDev, btn_ShowBasic, lbledt_UPNP, lbledt_Http, lbledt_DevID, lbledt_DevType,
              lbledt_User, lbledt_PSD, lbledt_DevName, lbledt_MAC, cbb_IPType, lbledt_StaticIP, lbledt_Gateway,
              lbledt_Mask, btn_SetBasic, btn_UDP_Save, btn_WebUp};
    const TKivo_IOTCtrl_Config *strip = IOTCtrl->ConfigStrip();
    order += {strip->LblEdt_Out, strip->LblEdt_In, strip->LblEdt_PWM, strip->Btn_Config,
              IOTCtrl->IOT_Out->CtrlOnButton(), IOTCtrl->IOT_Out->CtrlOffButton(), IOTCtrl->IOT_Out->CtrlNotButton()};
    for (int i = 0; i < IOTCtrl->IOT_Out->ItemsCount(); ++i)
        order += IOTCtrl->IOT_Out->FGet(i);
    order += IOTCtrl->IOT_In->WatchBox();
    for (int i = 0; i < IOTCtrl->IOT_PWM->ItemsCount(); ++i) {
        const TKivo_IOTCtrl_PWM_Unit *unit = IOTCtrl->IOT_PWM->FGet(i);
        order += {unit->TrackBar(), unit->FrequencyBox(), unit->FrequencyButton()};
    }
    ChainAfterWindowStart(order);
}

void MainWindow::ChainAfterWindowStart(const QList<QWidget *> &order)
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

void MainWindow::PlaceTileFocus(int Index)
{
    TKivo_IOTDev *tile = IOTDev ? IOTDev->FGet(Index) : nullptr;
    if (!tile)
        return;
    // Only the new tile moves: a flood of new devices costs no more than
    // one step each. The tile leads Tab through its own links.
    TKivo_IOTDev *before = IOTDev->FGet(Index - 1);
    setTabOrder(before ? static_cast<QWidget *>(before) : edt_DevFilter, tile);
}

// --- settings -------------------------------------------------------------------

void MainWindow::LoadDevList()
{
    if (!IOTDev)
        return;
    const TDevListData data = ReadDevList();
    Devices->addEntries(data.Entries);
    const QString text = DevListLoadText(data, SettingsIni ? SettingsIni->FileName() : QString());
    if (!text.isEmpty())
        FServices.GetDialogs().Message(this, text);
}

QList<TDevListEntry> MainWindow::DevListEntries() const
{
    return Devices->toEntries();
}

void MainWindow::ShowSaveFailure()
{
    const QString file = SettingsIni ? SettingsIni->FileName() : QString::fromLatin1(SettingsFileName);
    FServices.GetDialogs().Message(this, LangText("lang_Hint_IniSaveFailed").arg(QDir::toNativeSeparators(file)));
}

bool MainWindow::SaveDevList()
{
    // Once the list box is gone there is nothing left to write over the file.
    if (!IOTDev)
        return true;
    if (WriteDevList(DevListEntries()))
        return true;
    StateInfo(0, LangText(QStringLiteral("lang_Hint_IniWriteErr")));
    return false;
}

// --- status line ----------------------------------------------------------------

void MainWindow::StateInfo(int Index, const QString &Str)
{
    if (Index < 0 || Index >= 3)
        return;
    stat_Panels[Index]->setText(QLatin1Char(' ') + Str);
}

QString MainWindow::StateText(int Index) const
{
    return Index >= 0 && Index < 3 ? stat_Panels[Index]->text() : QString();
}

// --- showing and closing --------------------------------------------------------

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void MainWindow::FormShow()
{
    OpenUDPSvr();
    DrawBasicData();
    BasicLayout();
    IOTCtrl->SizeChange();
}

void MainWindow::DrawBasicData()
{
    img_BasicWhite->newCanvas();
    const ColorScheme scheme = ColorScheme::current();
    DrawFrame(img_BasicWhite, img_BasicWhite->width() - 1, img_BasicWhite->height() - 1,
              scheme.color(ColorScheme::Role::Surface), scheme.color(ColorScheme::Role::SectionBorder));
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (IsPaletteChange(event) && btn_ShowBasic)
        ApplyIconColours();
    // The pictures behind the basic settings were drawn in the old colours.
    if (IsPaletteChange(event) && img_BasicWhite && !img_BasicWhite->canvas().isNull()) {
        DrawBasicData();
        BasicLayout();
        UpdateIPTypeFields();
    }
}

void MainWindow::ApplyIconColours()
{
    // Blue strokes on the buttons, lightened on a dark button.
    const QColor accent = ColorScheme::current().color(ColorScheme::Role::IconAccent);
    const QSize s12(12, 12);
    il_12 = {AccentAssetPixmap(QStringLiteral("chevron_down12"), s12, accent),
             AccentAssetPixmap(QStringLiteral("chevron_up12"), s12, accent)};
    btn_Search->setIcon(QIcon(AccentAssetPixmap(QStringLiteral("search16"), QSize(16, 16), accent)));
    btn_ShowBasic->setIcon(QIcon(ImgListBitmap(il_12, ShowBasic ? 1 : 0)));
}

void MainWindow::OpenUDPSvr()
{
    StateInfo(1, LangText(QStringLiteral("lang_Hint_DevNum")) + QLatin1Char('0'));
    if (!Search->open())
        StateInfo(0, LangText(QStringLiteral("lang_Hint_UDPPortInUse")));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
}

void MainWindow::FormClose()
{
    if (FClosed)
        return;
    FClosed = true;
    if (!SaveDevList())
        ShowSaveFailure();
    delete IOTDev;
    IOTDev = nullptr;
    emit closed();
}

// --- menu -----------------------------------------------------------------------

void MainWindow::MenuClick(QAction *Sender)
{
    MenuClickTag(Sender->data().toInt());
}

void MainWindow::MenuClickTag(int Tag)
{
    switch (Tag) {
    case TagShowWelcom:
        // A checkable entry has already flipped its mark when triggered.
        WelcomScreen = N7->isChecked();
        if (!SaveWelcomScreen())
            StateInfo(0, LangText(QStringLiteral("lang_Hint_IniWriteErr")));
        break;
    case TagLanguage:
        if (!FLanguageSwitch || !FLanguageSwitch())
            StateInfo(0, LangText(QStringLiteral("lang_Hint_IniWriteErr")));
        break;
    case TagAbout:
        emit aboutRequested();
        break;
    case TagUpgradeWeb:
        btn_WebUp->click();
        break;
    case TagExit:
        close();
        break;
    default:
        break;
    }
}

void MainWindow::N1Click()
{
    emit trafficWindowRequested();
}

// --- basic-settings panel -------------------------------------------------------

void MainWindow::pnl_IOTCtrlResize()
{
    BasicLayout();
    if (IOTCtrl)
        IOTCtrl->SizeChange();
}

void MainWindow::btn_ShowBasicClick()
{
    ShowBasic = !ShowBasic;
    pnl_Basic->setFixedHeight(ShowBasic ? BasicExpandedHeight : BasicCollapsedHeight);
    btn_ShowBasic->setIcon(QIcon(ImgListBitmap(il_12, ShowBasic ? 1 : 0)));
    ShowBasicData();
    // The I/O panels move below the band now, not on the next layout pass.
    scrlbx_DevList->FitContent();
    BasicLayout();
}

void MainWindow::BasicLayout()
{
    img_Basic->setGeometry(pnl_Basic->rect());
    img_Basic->lower();
    img_Basic->newCanvas();
    const ColorScheme scheme = ColorScheme::current();
    DrawFrame(img_Basic, img_Basic->width() - 1, img_Basic->height() - 1, scheme.color(ColorScheme::Role::Section),
              scheme.color(ColorScheme::Role::SectionBorder));

    // The band's layout centres the fields and the buttons. A hidden window
    // gets no resize events, so its layout is told to run again.
    pnl_Basic->layout()->invalidate();
    pnl_Basic->layout()->activate();
}

void MainWindow::OnDynamicHeightToPanel(QObject *, int Height)
{
    pnl_IOTCtrl->setFixedHeight(Height);
    scrlbx_DevList->FitContent();
}

void MainWindow::cbb_IPTypeChange()
{
    UpdateIPTypeFields();
}

// --- handlers the device and I/O logic fill ---------------------------------------

void MainWindow::btn_SearchClick()
{
    Search->setReadLogin(TLog_Rec::withCredentials(DefaultUserName(), DefaultPassword()));
    FSearchHadNoNetwork = false;
    if (!Search->startSearch()) {
        ShowSearchSendFailure(UdpLink->errorString());
        return;
    }
    StateInfo(0, LangText("lang_Hint_Searching"));
}

void MainWindow::ShowSearchSendFailure(const QString &error)
{
    if (UdpLink->sendFailure() == UdpEndpoint::SendFailure::NoNetwork) {
        FSearchHadNoNetwork = true;
        StateInfo(0, LangText("lang_Hint_NoNetwork"));
        return;
    }
    FServices.GetDialogs().Message(this, error);
}

namespace {

// The status line's text for what the I/O link reported.
QString IoReportText(const IoSession::Report &r)
{
    using R = IoSession::Report;
    switch (r.kind) {
    case R::Failed: return LangText("lang_Hint_IOTFailed");
    case R::Busy: return LangText("lang_Hint_IOTBusy");
    case R::OutputSwitched:
        return LangText("lang_Hint_Output") + QString::number(r.channel) + QStringLiteral("：")
               + LangText(r.on ? "lang_Hint_ON" : "lang_Hint_OFF");
    case R::AllOn: return LangText("lang_Hint_IOTOutAllON");
    case R::AllOff: return LangText("lang_Hint_IOTOutAllOFF");
    case R::Inverted: return LangText("lang_Hint_IOTOutAllNot");
    case R::OutputsRead: return LangText("lang_Hint_ReadOutput");
    case R::InputsRead: return LangText("lang_Hint_ReadInput");
    case R::PwmDuty:
        return LangText("lang_Hint_PWM") + QString::number(r.channel) + QLatin1Char(' ')
               + LangText("lang_Lbl_DevPWMPercentage") + QString::number(r.value) + QLatin1Char('%');
    case R::PwmFrequency:
        return LangText("lang_Hint_PWM") + QString::number(r.channel) + QLatin1Char(' ')
               + LangText("lang_Lbl_DevPWMFrequency") + QString::number(r.value);
    case R::PwmRead: return LangText("lang_Hint_ReadPWM");
    case R::NoSuchChannel: return LangText("lang_Hint_SoftErr");
    case R::Counts:
        return LangText("lang_Hint_InputCount") + QString::number(r.value) + QStringLiteral("  ")
               + LangText("lang_Hint_OutputCount") + QString::number(r.value2);
    case R::CountsRefused:
        return LangText("lang_Hint_IOTCountsRefused").arg(r.value).arg(r.value2).arg(r.channel);
    case R::Saved: return LangText("lang_Hint_IOTSave");
    case R::TimedOut: return LangText("lang_Hint_OverTime");
    }
    return QString();
}

} // namespace

void MainWindow::ConnectEngine()
{
    Devices = &FEngine.devices();
    UdpLink = &FEngine.udpLink();
    Search = &FEngine.discovery();
    Updater = &FEngine.updater();
    Config = &FEngine.config();
    IoLink = &FEngine.ioSession();
    Upload = &FEngine.upload();
    InputsWatch = new InputWatch(*IoLink, this);
    InputsWatch->setInterval(InputWatchMs());
    Devices->setDefaultLogin(TLog_Rec::withCredentials(DefaultUserName(), DefaultPassword()));

    // Each frame clears the status line first, and shows the sending text
    // once it left; the traffic window sees both ways.
    connect(Devices, &DeviceList::full, this,
            [this] { StateInfo(0, LangText("lang_Hint_DevListFull").arg(DeviceList::capacity())); });
    connect(UdpLink, &DeviceUdpLink::sending, this, [this] { stat_Panels[0]->clear(); });
    connect(UdpLink, &DeviceUdpLink::bytesSent, this, [this](const QByteArray &bytes) {
        StateInfo(0, LangText("lang_Hint_Sending"));
        emit traffic(bytes, TagUDPSend);
    });
    connect(UdpLink, &DeviceUdpLink::controllerDatagram, this,
            [this](const QByteArray &bytes) { emit traffic(bytes, TagUDPReceive); });
    connect(UdpLink, &DeviceUdpLink::timedOut, this, [this] { StateInfo(0, LangText("lang_Hint_OverTime")); });

    connect(Search, &Discovery::searchStarting, this, [this] {
        IoLink->close();
        StateInfo(1, LangText("lang_Hint_DevNum") + QLatin1Char('0'));
    });
    connect(Search, &Discovery::searchingChanged, this,
            [this](bool searching) { btn_Search->setEnabled(!searching); });
    connect(Search, &Discovery::nothingFound, this, [this] {
        // Nothing could answer a search that never left.
        if (!FSearchHadNoNetwork)
            StateInfo(0, LangText("lang_Hint_SearchNoDev"));
    });
    connect(Search, &Discovery::readFailed, this, &MainWindow::ShowSearchSendFailure);
    connect(Search, &Discovery::statusReply, this, [this](Discovery::Status status, quint8 code) {
        switch (status) {
        case Discovery::Status::CheckError:
            StateInfo(0, LangText("lang_Hint_CheckErr") + QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper());
            break;
        case Discovery::Status::Ack:
            StateInfo(0, LangText("lang_Hint_ACK"));
            break;
        case Discovery::Status::OtherError:
            StateInfo(0, LangText("lang_Hint_OtherErr"));
            break;
        }
    });
    connect(Search, &Discovery::passwordRejected, this, [this] { StateInfo(0, LangText("lang_Hint_PswdErr")); });
    connect(Updater, &DeviceListUpdater::onlineCountReported, this,
            [this](int count) { StateInfo(1, LangText("lang_Hint_DevNum") + QString::number(count)); });
    connect(Updater, &DeviceListUpdater::recordApplied, this,
            [this](int, const TUDP_Dev_Param_Recd &record) { RecordApplied(record); });
    // A refused login also ends the I/O link to that device.
    connect(Updater, &DeviceListUpdater::loginRefused, this, [this] { IoLink->close(); });

    connect(IoLink, &IoSession::linkStateChanged, this, &MainWindow::IoLinkStateChanged);
    connect(IoLink, &IoSession::readSequenceStarted, this, &MainWindow::IoReadStarted);
    connect(IoLink, &IoSession::report, this, &MainWindow::IoLinkReport);
    connect(IoLink, &IoSession::countsChanged, this, &MainWindow::IoCountsChanged);
    connect(IoLink, &IoSession::outputsChanged, this, &MainWindow::IoOutputsChanged);
    connect(IoLink, &IoSession::outputChanged, this, [this](int index, bool on) {
        if (TKivo_IOTCtrl_Out_Unit *unit = IOTCtrl ? IOTCtrl->IOT_Out->FGet(index) : nullptr)
            unit->SetState(on);
    });
    connect(IoLink, &IoSession::inputsChanged, this, &MainWindow::IoInputsChanged);
    connect(IoLink, &IoSession::pwmDutyChanged, this, [this](int index, int duty) {
        if (TKivo_IOTCtrl_PWM_Unit *unit = IOTCtrl ? IOTCtrl->IOT_PWM->FGet(index) : nullptr)
            unit->SetPercentage(duty);
    });
    connect(IoLink, &IoSession::pwmFrequencyChanged, this, [this](int index, int frequency) {
        if (TKivo_IOTCtrl_PWM_Unit *unit = IOTCtrl ? IOTCtrl->IOT_PWM->FGet(index) : nullptr)
            unit->SetFrequency(frequency);
    });

    connect(Upload, &WebUpload::starting, this, &MainWindow::UploadStarting);

    // Every request shows the sending text; the traffic window sees both ways.
    const auto sent = [this](const QByteArray &bytes) {
        // The watch's reads are not news for the status line.
        if (!InputsWatch->isSending())
            StateInfo(0, LangText("lang_Hint_Sending"));
        emit traffic(bytes, TagTCPSend);
    };
    const auto received = [this](const QByteArray &bytes) { emit traffic(bytes, TagTCPReceive); };
    connect(IoLink, &IoSession::bytesSent, this, sent);
    connect(IoLink, &IoSession::bytesReceived, this, received);
    connect(Upload, &WebUpload::bytesSent, this, sent);
    connect(Upload, &WebUpload::bytesReceived, this, received);
}

void MainWindow::IoLinkReport(const IoSession::Report &Report)
{
    // While watched, the indicators show what a read found.
    if (Report.kind == IoSession::Report::InputsRead && InputsWatch->isRunning())
        return;
    StateInfo(0, IoReportText(Report));
}

void MainWindow::IoCountsChanged()
{
    if (!IOTCtrl)
        return;
    IOTCtrl->SetOutCount(IoLink->outputCount());
    IOTCtrl->SetInCount(IoLink->inputCount());
    IOTCtrl->SetPWMCount(IoLink->pwmCount());
    // The rebuilt panels' buttons joined the end of the focus chain.
    UpdateTabOrder();
}

void MainWindow::IoOutputsChanged()
{
    for (int i = 0; IOTCtrl && i < IOTCtrl->IOT_Out->ItemsCount(); ++i)
        IOTCtrl->IOT_Out->FGet(i)->SetState(IoLink->output(i));
}

void MainWindow::IoInputsChanged()
{
    for (int i = 0; IOTCtrl && i < IOTCtrl->IOT_In->ItemsCount(); ++i)
        IOTCtrl->IOT_In->FGet(i)->SetState(IoLink->input(i));
}

void MainWindow::ShowRefusal(IoSession::Refusal refusal)
{
    const char *key = nullptr;
    switch (refusal) {
    case IoSession::Refusal::None: return;
    case IoSession::Refusal::InOutOver24: key = "lang_Hint_IOTInOutOver24"; break;
    case IoSession::Refusal::PwmOver2: key = "lang_Hint_IOTPWMOver2"; break;
    case IoSession::Refusal::FrequencyOver: key = "lang_Hint_IOTPWMFrequencyOver"; break;
    }
    FServices.GetDialogs().Message(this, LangText(key));
}

bool MainWindow::IoLinkOpenOrSay()
{
    if (IoLink->isConnected())
        return true;
    Status("lang_Hint_NotConnected");
    return false;
}

// A value the device's rules refuse is said first, link or not; a value
// that passes goes out only over an open link.
void MainWindow::OnConfigClick(QObject *, int InCount, int OutCount, int PWMCount)
{
    const bool open = IoLink->isConnected();
    const IoSession::Refusal refusal = IoLink->configure(InCount, OutCount, PWMCount);
    if (refusal != IoSession::Refusal::None)
        ShowRefusal(refusal);
    else if (!open)
        IoLinkOpenOrSay();
}

void MainWindow::OnOutClick(QObject *Sender)
{
    if (IoLinkOpenOrSay())
        IoLink->toggleOutput(KivoTag(Sender));
}

void MainWindow::OnOutCtrlClick(QObject *Sender)
{
    const int tag = KivoTag(Sender);
    if (tag >= 1 && tag <= 3 && !IoLinkOpenOrSay())
        return;
    switch (tag) {
    case 1: IoLink->switchAllOutputs(IoSession::AllOutputs::On); break;
    case 2: IoLink->switchAllOutputs(IoSession::AllOutputs::Off); break;
    case 3: IoLink->switchAllOutputs(IoSession::AllOutputs::Invert); break;
    default: break;
    }
}

void MainWindow::OnPWMPercentageMouseUp(QObject *Sender, int Position)
{
    if (IoLinkOpenOrSay())
        IoLink->setPwmDuty(KivoTag(Sender), Position);
}

void MainWindow::OnPWMFrequencyClick(QObject *Sender, int Frequency)
{
    const bool open = IoLink->isConnected();
    const IoSession::Refusal refusal = IoLink->setPwmFrequency(KivoTag(Sender), Frequency);
    if (refusal != IoSession::Refusal::None)
        ShowRefusal(refusal);
    else if (!open)
        IoLinkOpenOrSay();
}

void MainWindow::btn_WebUpClick()
{
    // The watch rests while the upgrade window is open (it is modal: the
    // emit returns once it closed).
    InputsWatchSwitch->SetUpgradeWindowOpen(true);
    const auto resume = qScopeGuard([this] { InputsWatchSwitch->SetUpgradeWindowOpen(false); });
    // The current tile's address, also an empty one; without a tile the
    // window keeps the address it had.
    emit upgradeWindowRequested(Devices->isValidIndex(NowDevIndex)
                                    ? std::optional<QString>(Devices->at(NowDevIndex).addressText())
                                    : std::nullopt);
}
