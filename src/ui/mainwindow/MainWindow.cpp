/*
 * Builds the main window and joins the device engine to the panels that show it. The constructor
 * creates the widgets, connects the engine's signals, sets the texts in the current language and
 * then makes the I/O panels, an order the later steps depend on. From then on, user actions go
 * from the panels through thin slots to the I/O session, and the session's signals come back to
 * set buttons, duty values and status texts. Frames sent or received are also passed on as traffic
 * signals. Closing the window saves the device list once and announces the end.
 */
#include "mainwindow/MainWindow.h"

#include "InputWatch.h"
#include "mainwindow/InputWatchSwitch.h"

#include "assets/Assets.h"
#include "lang/StatusTexts.h"
#include "protocol/udpframes.h"
#include "session/ProgramTexts.h"
#include "windows/ProgramVersion.h"
#include "widgets/Accessibility.h"
#include "widgets/Controls.h"
#include "widgets/FillPanel.h"
#include "widgets/VerticalScrollBox.h"
#include "windows/TrafficWindow.h"
#include "iopanel/IoControlArea.h"

#include <QAction>
#include <QCloseEvent>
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

namespace {

// Pixel widths of the status panels by index: panel 0 shows messages, panel 1 the device count.
// The array length must stay equal to that of m_statusPanels and to the literal 3 in the loops and
// range checks below.
const int StatusWidths[3] = {250, 150, 200};

} // namespace

// The null pointer selects the private constructor, which then makes an engine from services and
// keeps it in m_ownEngine.
MainWindow::MainWindow(ProgramSession &session, Services &services, QWidget *parent)
    : MainWindow(session, services, nullptr, parent)
{
}

// Passes the address of the caller's engine, so m_ownEngine stays empty and the window does not
// delete that engine.
MainWindow::MainWindow(ProgramSession &session, Services &services, DeviceEngine &engine, QWidget *parent)
    : MainWindow(session, services, &engine, parent)
{
}

// Both public constructors end here. Members are initialised in the order of their declaration, so
// m_ownEngine must stay declared before m_engine; otherwise the reference would be bound through a
// pointer that is not set yet.
MainWindow::MainWindow(ProgramSession &session, Services &services, DeviceEngine *engine, QWidget *parent)
    : QMainWindow(parent),
      m_session(session),
      m_services(services),
      m_ownEngine(engine ? nullptr : std::make_unique<DeviceEngine>(services)),
      m_engine(engine ? *engine : *m_ownEngine)
{
    // The order matters: createControls() makes the widgets and fetches the engine's parts,
    // retranslate() writes into those widgets, and initIot() uses both the widgets and the I/O
    // session.
    createControls();
    retranslate();
    initIot();
    // setChecked() does not emit triggered(), the signal the menu entry is connected to, so taking
    // over the stored mark does not write it back to the settings.
    m_welcomeAction->setChecked(m_session.welcomeScreen());
}

MainWindow::~MainWindow() = default;

// --- construction ---------------------------------------------------------------

void MainWindow::loadImageLists()
{
    const QSize s24(24, 24), s16(16, 16);
    // Read by position in initIot(): entries 4, 5 and 6 are the pictures for all on, all off and
    // all inverted. A new picture belongs at the end, or those indexes have to move with it.
    m_rowPixmaps = {assetPixmap(QStringLiteral("row_io16"), s16), assetPixmap(QStringLiteral("row_id16"), s16),
                assetPixmap(QStringLiteral("row_mac16"), s16), assetPixmap(QStringLiteral("row_ip16"), s16),
                assetPixmap(QStringLiteral("all_on16"), s16), assetPixmap(QStringLiteral("all_off16"), s16),
                assetPixmap(QStringLiteral("all_not16"), s16)};
    // Index 0 is off and index 1 is on, whereas initIot() hands them to the output panel with the
    // on picture first.
    m_outputPixmaps = {assetPixmap(QStringLiteral("out_off24"), s24), assetPixmap(QStringLiteral("out_on24"), s24)};
}

void MainWindow::createControls()
{
    setFont(uiFont(FontMSSansSerif, 11));
    setWindowIcon(QIcon(assetPixmap(QStringLiteral("logo"))));
    loadImageLists();

    // Menu; the debug entry stays hidden.
    m_menuBar = menuBar();
    // The captions given here last until the constructor calls retranslate(), which replaces them
    // with the language list's texts. The traffic entry is not part of that and keeps its caption.
    m_deviceMenu = m_menuBar->addMenu(QStringLiteral("设备(&D)"));
    m_welcomeAction = m_deviceMenu->addAction(QStringLiteral("显示欢迎界面(&S)"));
    // Being checkable, the entry flips its mark before triggered() is emitted, so
    // setWelcomeScreen() receives the new state.
    m_welcomeAction->setCheckable(true);
    m_upgradeAction = m_deviceMenu->addAction(QStringLiteral("升级网页(&W)"));
    m_exitSeparator = m_deviceMenu->addSeparator();
    m_exitAction = m_deviceMenu->addAction(QStringLiteral("退出"));
    m_languageAction = m_menuBar->addAction(QStringLiteral("English(&L)"));
    m_aboutAction = m_menuBar->addAction(QStringLiteral("关于(&A)"));
    m_trafficAction = m_menuBar->addAction(QStringLiteral("调试"));
    m_trafficAction->setVisible(false);
    connect(m_welcomeAction, &QAction::triggered, this, &MainWindow::setWelcomeScreen);
    connect(m_upgradeAction, &QAction::triggered, this, &MainWindow::upgradeWebPages);
    // Exit goes through close() and thus through closeEvent(), so the device list is saved the
    // same way as when the window's own close button is used.
    connect(m_exitAction, &QAction::triggered, this, &QWidget::close);
    connect(m_languageAction, &QAction::triggered, this, &MainWindow::switchLanguage);
    connect(m_aboutAction, &QAction::triggered, this, &MainWindow::showAbout);
    connect(m_trafficAction, &QAction::triggered, this, &MainWindow::openTrafficWindow);
    // The hidden entry's window, from the keyboard.
    auto *trafficWindow = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), this);
    trafficWindow->setObjectName(QStringLiteral("sc_TrafficWindow"));
    connect(trafficWindow, &QShortcut::activated, this, &MainWindow::openTrafficWindow);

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
    // The stretch of 1 gives spare height to the row with the two columns; the status bar added
    // below has a fixed height and does not grow.
    column->addLayout(row, 1);

    m_statusBar = new QStatusBar(m_rootPanel);
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setFixedHeight(StatusHeight);
    for (int i = 0; i < 3; ++i) {
        m_statusPanels[i] = new QLabel(m_statusBar);
        // Plain text keeps device replies and translated texts from being read as rich text when
        // they contain angle brackets.
        m_statusPanels[i]->setTextFormat(Qt::PlainText);
        m_statusPanels[i]->setFixedWidth(StatusWidths[i]);
        m_statusPanels[i]->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        m_statusBar->addWidget(m_statusPanels[i]);
    }
    column->addWidget(m_statusBar);

    // 622 less 19 for the status line leaves 603 pixels for the device column and the control
    // column.
    const int bodyHeight = ClientHeight - StatusHeight;
    m_deviceSide = new DeviceSidePanel(m_session, m_services, m_engine, m_rootPanel);
    m_deviceSide->resize(DevPanelWidth, bodyHeight);
    m_deviceSide->addMenuActions(m_deviceMenu, m_exitSeparator);
    connect(m_deviceSide, &DeviceSidePanel::statusMessage, this, [this](const QString &text) { stateInfo(0, text); });
    connect(m_deviceSide, &DeviceSidePanel::connectRequested, this, &MainWindow::selectDevice);
    row->addWidget(m_deviceSide);

    // Both pictures serve as holders of a pixmap: initIot() hides them and passes their pictures
    // to the input panel, so the geometry has no effect on what the user sees.
    m_inputOnPicture = new CanvasWidget(m_deviceSide);
    m_inputOnPicture->setGeometry(192, 19, 40, 40);
    m_inputOnPicture->setPicture(assetPixmap(QStringLiteral("in_on40"), QSize(40, 40)));
    m_inputOffPicture = new CanvasWidget(m_deviceSide);
    m_inputOffPicture->setGeometry(238, 19, 40, 40);
    m_inputOffPicture->setPicture(assetPixmap(QStringLiteral("in_off40"), QSize(40, 40)));

    m_controlColumn = new FillPanel(m_rootPanel);
    m_controlColumn->setColor(ColorScheme::Role::Surface);
    row->addWidget(m_controlColumn, 1);
    auto *right = new QVBoxLayout(m_controlColumn);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);

    m_titlePanel = new FillPanel(m_controlColumn);
    m_titlePanel->setColor(ColorScheme::Role::Surface);
    m_titlePanel->setFixedHeight(TitleHeight);
    m_editInfoLabel = newLabel(m_titlePanel, QRect(30, 12, 300, 20));
    m_editInfoLabel->setFont(uiFont(FontYaHei, 15, true));
    m_editInfoLabel->setText(QStringLiteral("关于 Tarvex 的控制信息"));
    right->addWidget(m_titlePanel);

    m_settingsScroll = new VerticalScrollBox(m_controlColumn);
    m_settingsScroll->content()->setColor(ColorScheme::Role::Surface);
    m_settingsScroll->verticalScrollBar()->setSingleStep(50);
    m_settingsScroll->verticalScrollBar()->setTracking(true);
    right->addWidget(m_settingsScroll, 1);
    FillPanel *content = m_settingsScroll->content();
    // A starting size until the layouts take over; the height is 603 less the 41 of the title
    // strip, which gives 562.
    content->resize(ClientWidth - DevPanelWidth, bodyHeight - TitleHeight);

    m_settingsBand = new SettingsBand(content);
    // The I/O panels move below the band as soon as it folds or unfolds.
    connect(m_settingsBand, &SettingsBand::expandedChanged, m_settingsScroll, &VerticalScrollBox::fitContent);
    // The fields, made on first use, join the keyboard's order.
    connect(m_settingsBand, &SettingsBand::fieldsBuilt, this, &MainWindow::updateTabOrder);

    m_ioAreaPanel = new FillPanel(content);
    m_ioAreaPanel->setColor(ColorScheme::Role::Surface);
    m_ioAreaPanel->resize(600, 500);
    // 500 is a provisional height. The first neededHeightChanged from the I/O area replaces it
    // through fitIoArea(), while the width follows the layout.
    m_ioAreaPanel->setFixedHeight(500);
    // The settings band, then the I/O panels below it; both as wide as the
    // view allows, the content as tall as they are.
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(ContentLeft, ContentTop, ContentRight, 0);
    contentColumn->setSpacing(BasicToIOTCtrlGap);
    contentColumn->addWidget(m_settingsBand);
    contentColumn->addWidget(m_ioAreaPanel);
    // Takes the spare height when the band and the panels are shorter than the view, so that both
    // stay at the top instead of being spread out.
    contentColumn->addStretch(1);
    m_settingsScroll->fitContent();
    // The holder can be resized while the window is still being built, before initIot() has made
    // m_ioArea, hence the null check.
    connect(m_ioAreaPanel, &FillPanel::resized, this, [this] {
        if (m_ioArea)
            m_ioArea->sizeChange();
    });

    // Has to run before initIot(), which uses m_ioLink, m_inputWatch and m_upload. The status
    // panels exist by now, so the handlers connected here can write to them.
    connectEngine();

    connect(m_settingsBand, &SettingsBand::writeRequested, this, &MainWindow::writeBasicSettings);
    connect(m_settingsBand, &SettingsBand::saveAndRestartRequested, this, &MainWindow::saveSettingsAndRestart);
    connect(m_settingsBand, &SettingsBand::webUpgradeRequested, this, &MainWindow::upgradeWebPages);
    nameControls();

    // Normal size centred on the screen; the window starts maximized.
    resize(ClientWidth, ClientHeight + m_menuBar->sizeHint().height());
    // A window without a screen is left where the platform puts it. The centring counts for the
    // normal size, which the window returns to when it is no longer maximized.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowState(Qt::WindowMaximized);
}

void MainWindow::nameControls()
{
    setObjectName(QStringLiteral("frm_Main"));
    // The object and its name stand side by side, so a control added to the window needs one more
    // pair here. m_ioArea is missing from the table because it does not exist yet; initIot() names
    // it.
    const std::pair<QObject *, const char *> names[] = {
        {m_menuBar, "mm1"}, {m_deviceMenu, "N3"}, {m_welcomeAction, "N7"}, {m_upgradeAction, "N4"}, {m_exitSeparator, "N5"}, {m_exitAction, "N6"}, {m_languageAction, "English1"},
        {m_aboutAction, "N2"}, {m_trafficAction, "N1"}, {m_rootPanel, "pnl_IOT"}, {m_statusBar, "stat_IOT"},
        {m_inputOnPicture, "img_In_ON"}, {m_inputOffPicture, "img_In_OFF"},
        {m_controlColumn, "pnl_CtrlBasic"}, {m_titlePanel, "pnl_Title"}, {m_editInfoLabel, "lbl_Edt_Info"},
        {m_settingsScroll, "scrlbx_DevList"}, {m_ioAreaPanel, "pnl_IOTCtrl"}};
    // The settings band and the device side name their own parts.
    for (const auto &[object, name] : names)
        object->setObjectName(QLatin1String(name));
    for (int i = 0; i < 3; ++i)
        m_statusPanels[i]->setObjectName(QStringLiteral("stat_IOT_Panel%1").arg(i));
    // The two scroll boxes only hold controls; the focus goes to those.
    m_settingsScroll->setFocusPolicy(Qt::NoFocus);
}

// Uses the window title as the spoken name, so it must run after the title was set; retranslate()
// calls it last for that reason.
void MainWindow::describeControls()
{
    setAccessibleTexts(this, windowTitle());
}

// The constructor calls this before initIot(), so it may touch just what createControls() made;
// m_ioArea and m_inputWatchSwitch are still null at that moment. Messages already in the status
// line keep their old language until the next one replaces them.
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
    m_settingsBand->retranslate();
    describeControls();
}

void MainWindow::initIot()
{
    m_deviceSide->watchAddressMarks();
    // The two input pictures are only held here for the input panel; the
    // list covered them, and the filter box would no longer.
    m_inputOnPicture->hide();
    m_inputOffPicture->hide();

    // The area is a child of its holder, so it is deleted along with it. From here on the null
    // checks on m_ioArea in the engine's handlers let updates through.
    m_ioArea = new IoControlArea(m_ioAreaPanel);
    m_ioArea->setObjectName(QStringLiteral("IOTCtrl"));
    // Connected before the panels are filled, so that the first height
    // report already sizes m_ioAreaPanel.
    connect(m_ioArea, &IoControlArea::neededHeightChanged, this, &MainWindow::fitIoArea);
    m_ioArea->inputPanel()->init(m_inputOnPicture->picture(), m_inputOffPicture->picture());
    m_ioArea->outputPanel()->init(imgListBitmap(m_outputPixmaps, 1), imgListBitmap(m_outputPixmaps, 0), imgListBitmap(m_rowPixmaps, 4),
                           imgListBitmap(m_rowPixmaps, 5), imgListBitmap(m_rowPixmaps, 6));
    // Replies before the device's own counts act on the panels shown.
    m_ioLink->assumeCounts(m_ioArea->outCount(), m_ioArea->inCount(), m_ioArea->pwmCount());
    // The panels' action signals are connected after init(), so anything they emit while being
    // filled does not turn into a request to the device.
    connect(m_ioArea, &IoControlArea::countsApplied, this, &MainWindow::applyCounts);
    connect(m_ioArea, &IoControlArea::outputToggled, this, &MainWindow::switchOutput);
    // The panel and the session each have their own AllOutputs type, which keeps the panel free of
    // the session's. A new choice needs a value in both and a case here, or the click does
    // nothing.
    connect(m_ioArea, &IoControlArea::allOutputsRequested, this, [this](OutputPanel::AllOutputs which) {
        switch (which) {
        case OutputPanel::AllOutputs::On: setAllOutputs(IoSession::AllOutputs::On); break;
        case OutputPanel::AllOutputs::Off: setAllOutputs(IoSession::AllOutputs::Off); break;
        case OutputPanel::AllOutputs::Invert: setAllOutputs(IoSession::AllOutputs::Invert); break;
        }
    });
    connect(m_ioArea, &IoControlArea::pwmDutyChosen, this, &MainWindow::setPwmDuty);
    connect(m_ioArea, &IoControlArea::pwmFrequencyChosen, this, &MainWindow::setPwmFrequency);
    // A frequency the panel rejects is explained in a dialog and does not reach setPwmFrequency().
    connect(m_ioArea, &IoControlArea::pwmFrequencyRejected, this,
            [this](const QString &message) { m_services.getDialogs().message(this, message); });
    // Needs the watch box of the input panel and the parts set by connectEngine(), so it cannot be
    // made earlier. The watch's interval must be set by then, because the switch puts it into the
    // box's spoken description.
    m_inputWatchSwitch = new InputWatchSwitch(*m_ioArea->inputPanel()->watchBox(), *m_inputWatch, *m_ioLink, *m_upload, this);
    describeControls();

    // The list is loaded before the focus order is set, so that the order is built from the device
    // column with its tiles.
    loadDevList();
    updateTabOrder();
}

// Rebuilds the whole chain from the device column, the settings band and the I/O panels each time.
// It runs at the end of initIot(), when the band makes its fields and when the channel counts
// change, since new widgets otherwise stay at the end of the chain.
void MainWindow::updateTabOrder()
{
    if (!devicesShown())
        return;
    // The tiles made later place themselves after the tile before them.
    QList<QWidget *> order = m_deviceSide->focusOrder();
    order += m_settingsBand->focusOrder();
    order += m_ioArea->tabOrder();
    chainAfterWindowStart(order);
}

void MainWindow::chainAfterWindowStart(const QList<QWidget *> &order)
{
    // order.first() below must not be called on an empty list.
    if (order.isEmpty())
        return;
    // Tiles are made after the buttons, so they would come last: the first
    // control goes right after the window, where Tab starts.
    const Qt::FocusPolicy policy = focusPolicy();
    // setTabOrder() ignores a widget whose focus policy is NoFocus, the usual state of a window,
    // so the window accepts Tab for this one call. The old policy is put back right after;
    // otherwise the window itself would become a Tab stop.
    setFocusPolicy(Qt::TabFocus);
    setTabOrder(this, order.first());
    setFocusPolicy(policy);
    // Links neighbours pair by pair: for A, B, C it sets B after A, then C after B. The pairs must
    // be set from front to back, since each step builds on the place the previous one gave. A
    // single control needs no pass.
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
    // An index outside 0 to 2 is dropped silently, so a wrong index loses the message but does not
    // write past the array.
    if (index < 0 || index >= 3)
        return;
    m_statusPanels[index]->setText(QLatin1Char(' ') + str);
}

// Elides to the panel's width less 8 pixels, which leaves room for the frame and the blank that
// stateInfo() puts in front. Panel 0 is 250 wide, so its text gets 242. The range is checked here
// too, because the panel is used before and after the call to stateInfo().
void MainWindow::stateInfoShortened(int index, const QString &str)
{
    if (index < 0 || index >= 3)
        return;
    QLabel *panel = m_statusPanels[index];
    stateInfo(index, panel->fontMetrics().elidedText(str, Qt::ElideMiddle, panel->width() - 8));
    panel->setToolTip(str);
}

// Returns the text as shown, including the leading blank: after stateInfo(0, "OK") it is " OK". A
// bad index gives a null string, and a cleared panel an empty one.
QString MainWindow::stateText(int index) const
{
    return index >= 0 && index < 3 ? m_statusPanels[index]->text() : QString();
}

// --- showing and closing --------------------------------------------------------

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. They must not open the UDP side again. A show() after a hide() is not spontaneous
    // and runs the steps below once more.
    if (event->spontaneous())
        return;
    openUdpSvr();
    // The band and the I/O area are laid out again now that the window is being shown; sizes taken
    // during construction may differ from those of the maximized window.
    m_settingsBand->layOut();
    m_ioArea->sizeChange();
}

void MainWindow::openUdpSvr()
{
    // The count starts at 0 whether or not the endpoint opens. A failure adds its message in panel
    // 0 and leaves the window usable.
    stateInfo(1, langText(QStringLiteral("lang_Hint_DevNum")) + QLatin1Char('0'));
    if (!m_search->open())
        stateInfo(0, langText(QStringLiteral("lang_Hint_UDPPortInUse")));
}

// The close is accepted even when saving failed; the user is told, but cannot be kept in the
// window by a settings file that cannot be written.
void MainWindow::closeEvent(QCloseEvent *event)
{
    saveAndClose();
    event->accept();
}

void MainWindow::saveAndClose()
{
    if (m_closed)
        return;
    // Set before the steps run, so that another close arriving while the failure is being shown
    // returns at once instead of saving a second time.
    m_closed = true;
    if (!saveDevList())
        showSaveFailure();
    // The list box is closed after the save attempt, not before it. closed() then follows even if
    // the save failed, so a receiver must not take it as proof that the file was written.
    m_deviceSide->closeList();
    emit closed();
}

// --- menu -----------------------------------------------------------------------

void MainWindow::setWelcomeScreen(bool shown)
{
    // The session takes the new value before it is written. If writing fails, the choice still
    // holds in the session and the status line reports the failure.
    m_session.setWelcomeScreen(shown);
    if (!m_session.saveWelcomeScreen())
        stateInfo(0, langText(QStringLiteral("lang_Hint_IniWriteErr")));
}

void MainWindow::switchLanguage()
{
    // Without a switch function the language cannot be stored, which is reported like a failed
    // write. The first test also prevents a call to an empty std::function, which would throw.
    if (!m_languageSwitch || !m_languageSwitch())
        stateInfo(0, langText(QStringLiteral("lang_Hint_IniWriteErr")));
}

void MainWindow::showAbout()
{
    emit aboutRequested();
}

void MainWindow::openTrafficWindow()
{
    emit trafficWindowRequested();
}

// --- settings band and I/O panels ---------------------------------------------

void MainWindow::fitIoArea(int height)
{
    // The holder gets its height first, because fitContent() then sizes the scrolled content from
    // what the holder needs.
    m_ioAreaPanel->setFixedHeight(height);
    m_settingsScroll->fitContent();
}

// --- handlers the device and I/O logic fill ---------------------------------------

namespace {

// The status line's text for what the I/O link reported.
QString ioReportText(const IoSession::Report &r)
{
    using R = IoSession::Report;
    // There is no default case, so that a compiler can warn when a new report kind has no text. A
    // value outside the list reaches the end and gives an empty string.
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
        // With channel 2 and value 50 the line reads as the PWM text, "2 ", the percentage label
        // and "50%". The channel is shown as the report gives it, without an offset.
        return langText("lang_Hint_PWM") + QString::number(r.channel) + QLatin1Char(' ')
               + langText("lang_Lbl_DevPWMPercentage") + QString::number(r.value) + QLatin1Char('%');
    case R::PwmFrequency:
        return langText("lang_Hint_PWM") + QString::number(r.channel) + QLatin1Char(' ')
               + langText("lang_Lbl_DevPWMFrequency") + QString::number(r.value);
    case R::PwmRead: return langText("lang_Hint_ReadPWM");
    case R::NoSuchChannel: return langText("lang_Hint_SoftErr");
    case R::Counts:
        // For counts, value holds the inputs and value2 the outputs.
        return langText("lang_Hint_InputCount") + QString::number(r.value) + QStringLiteral("  ")
               + langText("lang_Hint_OutputCount") + QString::number(r.value2);
    case R::CountsRefused:
        // Each arg() fills the lowest numbered placeholder left, so %1 is value, %2 is value2 and
        // %3 is channel. A translation may change their order in the sentence but not their
        // numbers.
        return langText("lang_Hint_IOTCountsRefused").arg(r.value).arg(r.value2).arg(r.channel);
    case R::Saved: return langText("lang_Hint_IOTSave");
    case R::TimedOut: return langText("lang_Hint_OverTime");
    }
    return QString();
}

} // namespace

// Fetches the engine's parts and connects their signals to the window. The pointers belong to the
// engine and are not deleted here, whereas the InputWatch is the window's own child. It must run
// once per window: a second call would connect the handlers again and show or pass on each event
// twice.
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

    // A new search ends the I/O link first and puts the online count back to 0;
    // onlineCountReported fills it in again as devices answer.
    connect(m_search, &Discovery::searchStarting, this, [this] {
        m_ioLink->close();
        stateInfo(1, langText("lang_Hint_DevNum") + QLatin1Char('0'));
    });
    connect(m_search, &Discovery::statusReply, this, [this](Discovery::Status status, quint8 code) {
        switch (status) {
        case Discovery::Status::CheckError:
            // The code is shown as two upper-case hex digits: 10 becomes "0a" and then "0A".
            // toUpper() applies to the number alone, not to the translated text before it.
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
    // The row number is dropped, as the window works with the record alone.
    connect(m_updater, &DeviceListUpdater::recordApplied, this,
            [this](int, const DeviceParamRecord &record) { recordApplied(record); });
    // A refused login also ends the I/O link to that device.
    connect(m_updater, &DeviceListUpdater::loginRefused, this, [this] { m_ioLink->close(); });

    connect(m_ioLink, &IoSession::linkStateChanged, this, &MainWindow::ioLinkStateChanged);
    connect(m_ioLink, &IoSession::readSequenceStarted, this, &MainWindow::ioReadStarted);
    connect(m_ioLink, &IoSession::report, this, &MainWindow::ioLinkReport);
    connect(m_ioLink, &IoSession::countsChanged, this, &MainWindow::ioCountsChanged);
    connect(m_ioLink, &IoSession::outputsChanged, this, &MainWindow::ioOutputsChanged);
    // Updates a single button, while outputsChanged refreshes the whole panel. The signal may come
    // before the area exists or for an index the panel has no button for; both are skipped.
    connect(m_ioLink, &IoSession::outputChanged, this, [this](int index, bool on) {
        if (OutputButton *unit = m_ioArea ? m_ioArea->outputPanel()->fGet(index) : nullptr)
            unit->setState(on);
    });
    connect(m_ioLink, &IoSession::inputsChanged, this, &MainWindow::ioInputsChanged);
    connect(m_ioLink, &IoSession::pwmDutyChanged, this, [this](int index, int duty) {
        if (PwmChannelControl *unit = m_ioArea ? m_ioArea->pwmPanel()->fGet(index) : nullptr)
            unit->setPercentage(duty);
    });
    connect(m_ioLink, &IoSession::pwmFrequencyChanged, this, [this](int index, int frequency) {
        if (PwmChannelControl *unit = m_ioArea ? m_ioArea->pwmPanel()->fGet(index) : nullptr)
            unit->setFrequency(frequency);
    });

    // Qt calls slots in the order they were connected. This one is connected before the
    // InputWatchSwitch exists, so uploadStarting() runs before the switch pauses the watch.
    connect(m_upload, &WebUpload::starting, this, &MainWindow::uploadStarting);

    // Every request shows the sending text; the traffic window sees both ways.
    const auto sent = [this](const QByteArray &bytes) {
        // The watch's reads are not news for the status line.
        if (!m_inputWatch->isSending())
            stateInfo(0, langText("lang_Hint_Sending"));
        // Outside the condition above, so the watch's own reads still appear as traffic although
        // the status line stays quiet.
        emit traffic(bytes, TagTCPSend);
    };
    const auto received = [this](const QByteArray &bytes) { emit traffic(bytes, TagTCPReceive); };
    connect(m_ioLink, &IoSession::bytesSent, this, sent);
    connect(m_ioLink, &IoSession::bytesReceived, this, received);
    connect(m_upload, &WebUpload::bytesSent, this, sent);
    connect(m_upload, &WebUpload::bytesReceived, this, received);
}

// Only the notice of a finished input read is held back while the watch runs. Other reports, such
// as a time-out or a refusal, are still shown then.
void MainWindow::ioLinkReport(const IoSession::Report &report)
{
    // While watched, the indicators show what a read found.
    if (report.kind == IoSession::Report::InputsRead && m_inputWatch->isRunning())
        return;
    stateInfo(0, ioReportText(report));
}

// Takes the counts from the session, which has them by the time it signals, and resizes the three
// panels to match. The loops over outputs and inputs below rely on the panels and the session
// agreeing on these counts.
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

// Runs over the buttons shown, not over the session's count, so fGet() is asked just for existing
// ones. Without an area the condition is false at the start and nothing happens.
void MainWindow::ioOutputsChanged()
{
    for (int i = 0; m_ioArea && i < m_ioArea->outputPanel()->itemsCount(); ++i)
        m_ioArea->outputPanel()->fGet(i)->setState(m_ioLink->output(i));
}

void MainWindow::ioInputsChanged()
{
    for (int i = 0; m_ioArea && i < m_ioArea->inputPanel()->itemsCount(); ++i)
        m_ioArea->inputPanel()->fGet(i)->setState(m_ioLink->input(i));
}

void MainWindow::showRefusal(IoSession::Refusal refusal)
{
    if (refusal != IoSession::Refusal::None)
        m_services.getDialogs().message(this, langText(statusTextKey(refusal)));
}

// Returns whether the link is open and, if not, says so in the status line. Callers use it as the
// guard in front of a request.
bool MainWindow::ioLinkOpenOrSay()
{
    if (m_ioLink->isConnected())
        return true;
    status("lang_Hint_NotConnected");
    return false;
}

// A value the device's rules refuse is said first, link or not; a value
// that passes goes out only over an open link.
void MainWindow::applyCounts(int inputs, int outputs, int pwm)
{
    // Read before configure() is called, so it tells the state at the moment of the user's
    // request. Three results follow: a refusal opens a dialog, an accepted value without a link
    // gives the status message, and an accepted value with a link shows nothing here, since the
    // session's report does that.
    const bool open = m_ioLink->isConnected();
    const IoSession::Refusal refusal = m_ioLink->configure(inputs, outputs, pwm);
    if (refusal != IoSession::Refusal::None)
        showRefusal(refusal);
    else if (!open)
        ioLinkOpenOrSay();
}

// The button is not changed here. It follows when the session signals outputChanged or
// outputsChanged, so it shows what the session knows and not what was clicked.
void MainWindow::switchOutput(int channel)
{
    if (ioLinkOpenOrSay())
        m_ioLink->toggleOutput(channel);
}

void MainWindow::setAllOutputs(IoSession::AllOutputs which)
{
    if (ioLinkOpenOrSay())
        m_ioLink->switchAllOutputs(which);
}

// Unlike the counts and the frequency, a duty brings back no refusal to show, so the link can be
// checked first.
void MainWindow::setPwmDuty(int channel, int duty)
{
    if (ioLinkOpenOrSay())
        m_ioLink->setPwmDuty(channel, duty);
}

// Follows the same pattern as applyCounts(): the session checks the value even without a link, so
// a wrong frequency is explained before the user is told to connect.
void MainWindow::setPwmFrequency(int channel, int frequency)
{
    const bool open = m_ioLink->isConnected();
    const IoSession::Refusal refusal = m_ioLink->setPwmFrequency(channel, frequency);
    if (refusal != IoSession::Refusal::None)
        showRefusal(refusal);
    else if (!open)
        ioLinkOpenOrSay();
}

void MainWindow::upgradeWebPages()
{
    // The watch rests while the upgrade window is open (it is modal: the
    // emit returns once it closed).
    m_inputWatchSwitch->setUpgradeWindowOpen(true);
    // The guard lifts the pause however the function is left, also by an exception. It clears just
    // the window's part: while an upgrade is still running, the switch keeps the watch paused
    // until the upload reports its end.
    const auto resume = qScopeGuard([this] { m_inputWatchSwitch->setUpgradeWindowOpen(false); });
    // The current tile's address, also an empty one; without a tile the
    // window keeps the address it had.
    emit upgradeWindowRequested(m_devices->isValidIndex(m_currentDeviceIndex)
                                    ? std::optional<QString>(m_devices->at(m_currentDeviceIndex).addressText())
                                    : std::nullopt);
}
