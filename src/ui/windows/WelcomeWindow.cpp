/*
 * Lays out the welcome page as pictures and labels at fixed places on one panel, and turns clicks
 * and keys on them into signals or opened pages. The constructor creates the controls first, as
 * retranslate then gives them their texts and picture makers. Links report through LinkArea to
 * requestStart, openStepPage and updateHover; a link lights up when a second picture is shown over
 * the plain one. Settings are written through the session, and a failed write is told in the info
 * label.
 */
#include "windows/WelcomeWindow.h"

#include "assets/Assets.h"
#include "session/ProgramTexts.h"
#include "windows/LinkArea.h"
#include "windows/ProgramVersion.h"
#include "session/ProgramSession.h"
#include "widgets/Accessibility.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPaintEvent>
#include <QScreen>

const QColor WelcomeWindow::LinkColor(24, 88, 153);

WelcomeWindow::WelcomeWindow(ProgramSession &session, Services &services, QWidget *parent)
    : QMainWindow(parent), m_services(services), m_session(session), m_folder(session.folder())
{
    createControls();
    retranslate();
    m_startPanel->setColor(Qt::white);
    // Comes last, because centring needs the fixed size that createControls sets near its end.
    centerOnScreen();
}

// Losing the focus or the pointer while the controls are torn down could still emit lightChanged,
// and updateHover would then use members that are already gone.
WelcomeWindow::~WelcomeWindow()
{
    // The controls go after this window's own part: their links tell it
    // nothing then.
    for (LinkArea *link : findChildren<LinkArea *>())
        link->disconnect(this);
}

// Each picture made here is entered in m_pictures, the list releasePainting goes through. One
// created in another way would keep its pixels while the window is hidden.
WelcomePicture *WelcomeWindow::newPicture(const QRect &geometry)
{
    auto *picture = new WelcomePicture(m_startPanel);
    picture->setGeometry(geometry);
    m_pictures << picture;
    return picture;
}

QLabel *WelcomeWindow::newLinkLabel(const QRect &geometry, int step)
{
    QLabel *label = newLabel(m_startPanel, geometry);
    makeLink(label, step);
    return label;
}

// step counts from 1 and is copied into the connection. The LinkArea needs no owner here, as it
// makes itself a child of the widget.
void WelcomeWindow::makeLink(QWidget *widget, int step)
{
    widget->setCursor(Qt::PointingHandCursor);
    auto *link = new LinkArea(widget, true);
    connect(link, &LinkArea::activated, this, [this, step] { openStepPage(step); });
    connect(link, &LinkArea::lightChanged, this, &WelcomeWindow::updateHover);
}

void WelcomeWindow::makeStartLink(QWidget *widget)
{
    widget->setCursor(Qt::PointingHandCursor);
    auto *link = new LinkArea(widget, true);
    connect(link, &LinkArea::activated, this, &WelcomeWindow::requestStart);
    connect(link, &LinkArea::lightChanged, this, &WelcomeWindow::updateHover);
}

void WelcomeWindow::createControls()
{
    // There is no maximize button, as the window has a fixed size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(uiFont(FontTahoma, 11));
    setWindowIcon(QIcon(assetPixmap(QStringLiteral("logo"))));

    m_menuBar = menuBar();
    // These two texts last only until the constructor calls retranslate.
    m_startAction = m_menuBar->addAction(QStringLiteral("开始(&S)"));
    m_languageAction = m_menuBar->addAction(QStringLiteral("English(&L)"));
    connect(m_startAction, &QAction::triggered, this, &WelcomeWindow::requestStart);
    connect(m_languageAction, &QAction::triggered, this, &WelcomeWindow::switchLanguage);

    m_startPanel = new FillPanel;
    m_startPanel->setPalette(ColorScheme::lightPage(m_startPanel->palette()));
    m_startPanel->setFixedSize(ClientWidth, ClientHeight);
    // The window watches its own panel, which is how eventFilter learns of a full repaint.
    m_startPanel->installEventFilter(this);
    setCentralWidget(m_startPanel);

    // Bottom to top.
    m_background = new WelcomeBackground(m_startPanel);
    m_background->setGeometry(0, 0, ClientWidth, ClientHeight);
    m_startPicture = newPicture(QRect(367, 288, 283, 49));
    makeStartLink(m_startPicture);
    // Same place as the plain picture, which it covers when lit. It then gets the mouse in place
    // of the one below, so it needs a start link of its own.
    m_startPressedPicture = newPicture(QRect(367, 288, 283, 49));
    makeStartLink(m_startPressedPicture);
    m_startPressedPicture->hide();

    const auto strip = [] { return assetPixmap(QStringLiteral("link")); };
    const auto hot = [] { return assetPixmap(QStringLiteral("link_hot")); };
    // The rows are 78 pixels high and meet without a gap: 356, 434 and 512, ending at 590, above
    // the line at 600. They do not overlap, so the pointer is over one row at most.
    m_strip3 = newPicture(QRect(25, 512, 601, 78));
    m_strip2 = newPicture(QRect(25, 434, 601, 78));
    m_strip1 = newPicture(QRect(25, 356, 601, 78));
    m_hotStrip3 = newPicture(QRect(25, 512, 601, 78));
    m_hotStrip2 = newPicture(QRect(25, 434, 601, 78));
    m_hotStrip1 = newPicture(QRect(25, 356, 601, 78));
    // Index 0 is the top row, so the step number that makeLink gets is the index plus one.
    m_strip[0] = m_strip1;
    m_strip[1] = m_strip2;
    m_strip[2] = m_strip3;
    m_hot[0] = m_hotStrip1;
    m_hot[1] = m_hotStrip2;
    m_hot[2] = m_hotStrip3;
    for (int i = 0; i < 3; ++i) {
        // The plain strip only lights up; the click lands on the highlight
        // above it, or on the heading or the description.
        m_strip[i]->setMaker(strip);
        m_strip[i]->setCursor(Qt::PointingHandCursor);
        connect(new LinkArea(m_strip[i], false), &LinkArea::lightChanged, this, &WelcomeWindow::updateHover);
        m_hot[i]->setMaker(hot);
        makeLink(m_hot[i], i + 1);
        m_hot[i]->hide();
    }

    m_banner = newPicture(QRect(36, 19, 578, 263));
    m_banner->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_beforeLabel = newLabel(m_startPanel, QRect(59, 319, 201, 22));
    m_beforeLabel->setFont(uiFont(FontYaHei, 16, true));
    setFontColor(m_beforeLabel, LinkColor);

    // The headings and descriptions are created after the strips and so lie above them. They take
    // the clicks that fall on them, hence a link with the same step for each.
    m_stepTitle1 = newLinkLabel(QRect(89, 362, 500, 20), 1);
    m_stepTitle2 = newLinkLabel(QRect(89, 441, 500, 20), 2);
    m_stepTitle3 = newLinkLabel(QRect(89, 520, 500, 20), 3);
    for (QLabel *label : {m_stepTitle1, m_stepTitle2, m_stepTitle3}) {
        label->setFont(uiFont(FontYaHei, 13, true, true));
        setFontColor(label, LinkColor);
    }
    m_stepText1 = newLinkLabel(QRect(89, 381, 497, 30), 1);
    m_stepText2 = newLinkLabel(QRect(89, 460, 497, 30), 2);
    m_stepText3 = newLinkLabel(QRect(89, 539, 497, 30), 3);
    for (QLabel *label : {m_stepText1, m_stepText2, m_stepText3}) {
        label->setFont(uiFont(FontYaHei, 11));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setFontColor(label, QColor(0x80, 0x80, 0x80));
    }

    m_showAgainBox = new QCheckBox(m_startPanel);
    m_showAgainBox->setGeometry(32, 617, 217, 17);
    m_showAgainBox->setChecked(false);
    // Opaque, so that ticking it repaints the box alone, not the window.
    m_showAgainBox->setAutoFillBackground(true);
    m_showAgainBox->setBackgroundRole(QPalette::Window);
    QPalette white = m_showAgainBox->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_showAgainBox->setPalette(white);
    // Connected to clicked and not to toggled, so setChecked in code writes no setting. The box
    // asks not to show the page again, hence the negation: ticking it stores false.
    connect(m_showAgainBox, &QCheckBox::clicked, this, [this](bool notAgain) { storeShowAtStart(!notAgain); });

    // The start picture and the three headings are reached by Tab, in
    // reading order; Enter or Space acts as a click.
    for (QWidget *w : std::initializer_list<QWidget *>{m_startPicture, m_stepTitle1, m_stepTitle2, m_stepTitle3})
        w->setFocusPolicy(Qt::TabFocus);
    setTabOrder(m_startPicture, m_stepTitle1);
    setTabOrder(m_stepTitle1, m_stepTitle2);
    setTabOrder(m_stepTitle2, m_stepTitle3);
    setTabOrder(m_stepTitle3, m_showAgainBox);

    m_infoLabel = newLabel(m_startPanel, QRect(300, 617, 330, 17));
    m_infoLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFontColor(m_infoLabel, QColor(0xC0, 0x20, 0x20));

    // The menu bar takes its height out of the window, so it is added to the panel's. Its size
    // hint is used because the window has not been laid out yet.
    setFixedSize(ClientWidth, ClientHeight + m_menuBar->sizeHint().height());

    setObjectName(QStringLiteral("frm_Welcom"));
    const std::pair<QObject *, const char *> names[] = {
        {m_menuBar, "mm1"}, {m_startAction, "S1"}, {m_languageAction, "English1"}, {m_startPanel, "pnl_Start"},
        {m_background, "img_Strat_Back"}, {m_startPicture, "img_StartHere"},
        {m_startPressedPicture, "img_StartHere_Click"}, {m_strip3, "img0_3"}, {m_strip2, "img0_2"}, {m_strip1, "img0_1"},
        {m_hotStrip3, "img1_3"}, {m_hotStrip2, "img1_2"}, {m_hotStrip1, "img1_1"}, {m_banner, "img_Welcom"},
        {m_beforeLabel, "lbl_Before"}, {m_stepTitle1, "lbl_Litle1"}, {m_stepTitle2, "lbl_Litle2"},
        {m_stepTitle3, "lbl_Litle3"}, {m_stepText1, "lbl_Litle1Info"}, {m_stepText2, "lbl_Litle2Info"},
        {m_stepText3, "lbl_Litle3Info"}, {m_showAgainBox, "chk_ShowAgain"}, {m_infoLabel, "lbl_Info"}};
    for (const auto &[object, name] : names)
        object->setObjectName(QLatin1String(name));
}

void WelcomeWindow::centerOnScreen()
{
    // Taking off the centre of the window's own rectangle turns the middle of the screen into a
    // top left corner. The available geometry leaves out the task bar. Without a screen the window
    // stays where it is.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

QPixmap WelcomeWindow::languagePicture(const QString &fileStem, const QString &builtIn) const
{
    // A picture file of the user's replaces the built-in one when it can be
    // decoded.
    if (!m_folder.isEmpty()) {
        // The stem "Welcom" becomes img/Welcom_cn.png in Chinese and img/Welcom_en.png otherwise,
        // below the session's folder.
        const QString name = fileStem + (m_session.chinese() ? QStringLiteral("_cn.png") : QStringLiteral("_en.png"));
        const QString path = QDir(m_folder).filePath(QStringLiteral("img/") + name);
        QFile file(path);
        // A missing file falls through quietly to the built-in picture; one that is there but
        // gives no picture is logged first.
        if (file.exists()) {
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            const QPixmap picture = pictureFromFileBytes(name, bytes);
            if (!picture.isNull())
                return picture;
            qWarning("Picture %s could not be read; the built-in one stays", qPrintable(path));
        }
    }
    return assetPixmap(builtIn);
}

void WelcomeWindow::retranslate()
{
    // The makers run at the next painting and ask for the language then. Setting them again also
    // drops the pictures already made, which is what brings in those of a new language.
    m_banner->setMaker([this] { return languagePicture(QStringLiteral("Welcom"), QStringLiteral("banner_cn")); });
    m_startPicture->setMaker([this] { return languagePicture(QStringLiteral("StratHere1"), QStringLiteral("start_cn")); });
    m_startPressedPicture->setMaker(
        [this] { return languagePicture(QStringLiteral("StratHere2"), QStringLiteral("start_hot_cn")); });

    setWindowTitle(programTitle());
    m_startAction->setText(langText("lang_Menu_Start"));
    m_languageAction->setText(langText("lang_Menu_lang"));
    m_beforeLabel->setText(langText("lang_Wel_Related"));
    m_stepTitle1->setText(langText("lang_Wel_Litle1"));
    m_stepText1->setText(langText("lang_Wel_Litle1Info"));
    m_stepTitle2->setText(langText("lang_Wel_Litle2"));
    m_stepText2->setText(langText("lang_Wel_Litle2Info"));
    m_stepTitle3->setText(langText("lang_Wel_Litle3"));
    m_stepText3->setText(langText("lang_Wel_Litle3Info"));
    m_showAgainBox->setText(langText("lang_Wel_ShowAgain"));
    // The start picture has no text of its own and borrows the menu entry's, so this must follow
    // the setText calls above.
    setAccessibleTexts(m_startPicture, spokenCaption(withoutMnemonic(m_startAction->text())));
    setAccessibleTexts(m_stepTitle1, m_stepTitle1->text(), m_stepText1->text());
    setAccessibleTexts(m_stepTitle2, m_stepTitle2->text(), m_stepText2->text());
    setAccessibleTexts(m_stepTitle3, m_stepTitle3->text(), m_stepText3->text());
    // Has to come after the texts, since the size hints depend on them.
    fitTexts();
}

// The widths first drawn are the lower limit: a hint of 180 leaves the check box at 217, one of
// 240 widens it to 240. Starting from the constant and not from the present width lets a shorter
// language shrink it again.
void WelcomeWindow::fitTexts()
{
    // Fonts here run wider than the ones the window was drawn for.
    m_showAgainBox->resize(qMax(217, m_showAgainBox->sizeHint().width()), m_showAgainBox->height());
    m_beforeLabel->resize(qMax(201, m_beforeLabel->sizeHint().width()), m_beforeLabel->height());
}

// Gives back the pixels and the native window while the page is hidden; a visible window is left
// alone. The makers stay, so the next showing creates the native window again and the next paint
// the pictures.
void WelcomeWindow::releasePainting()
{
    if (isVisible())
        return;
    for (WelcomePicture *picture : std::as_const(m_pictures))
        picture->release();
    destroy();
}

void WelcomeWindow::showInfo(const QString &text)
{
    m_infoLabel->setText(text);
}

// --- events ---------------------------------------------------------------------

bool WelcomeWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The panel fills the window: a repaint of all of it is the window's
    // own paint. Parts of it (a link lighting up, the check box) are not.
    if (watched == m_startPanel && event->type() == QEvent::Paint
        && static_cast<QPaintEvent *>(event)->rect() == m_startPanel->rect())
        emit painted();
    // The event still goes on to the panel. As a filter runs before its target, painted is emitted
    // before the panel has handled this paint.
    return QMainWindow::eventFilter(watched, event);
}

// Works out the lights afresh from the cursor's position, not from the event that called it.
// Showing a highlight over a strip makes the pointer leave the strip and enter the highlight; both
// events give the same answer here, so the row does not flicker.
void WelcomeWindow::updateHover()
{
    const QPoint pos = m_startPanel->mapFromGlobal(QCursor::pos());
    const bool inside = m_startPanel->rect().contains(pos) && isVisible();
    // Under the mouse or holding the keyboard's focus, a link lights up.
    m_startPressedPicture->setVisible((inside && m_startPicture->geometry().contains(pos)) || m_startPicture->hasFocus());
    // The headings take the focus by Tab alone, so a click on one does not keep its row lit after
    // the pointer has left.
    const QLabel *headings[] = {m_stepTitle1, m_stepTitle2, m_stepTitle3};
    // The plain strip's geometry is tested, as it stays in place whether lit or not. A pointer at
    // x 100, y 450 is in the row from 434 to 511, so the second highlight shows.
    for (int i = 0; i < 3; ++i)
        m_hot[i]->setVisible((inside && m_strip[i]->geometry().contains(pos)) || headings[i]->hasFocus());
}

void WelcomeWindow::requestStart()
{
    emit startRequested();
}

void WelcomeWindow::openStepPage(int step)
{
    // The page's address is itself an entry of the language list, so it can differ between
    // languages. Step 2 reads keys[1].
    static const char *const keys[] = {"lang_Wel_Litle1Link", "lang_Wel_Litle2Link", "lang_Wel_Litle3Link"};
    // Guards the array index below; a step outside 1 to 3 does nothing.
    if (step < 1 || step > 3)
        return;
    // A failure shows nothing.
    m_services.getShell().openUrl(langText(QString::fromLatin1(keys[step - 1])));
}

void WelcomeWindow::storeShowAtStart(bool show)
{
    m_session.setWelcomeScreen(show);
    // Success passes an empty text, which clears a message left by an earlier failed write.
    showInfo(m_session.saveWelcomeScreen() ? QString() : langText(QStringLiteral("lang_Hint_IniWriteErr")).trimmed());
}

void WelcomeWindow::switchLanguage()
{
    // A missing callback is told like a failed write. On success nothing is done here: the new
    // texts appear when retranslate is called.
    if (!m_languageSwitch || !m_languageSwitch())
        showInfo(langText(QStringLiteral("lang_Hint_IniWriteErr")).trimmed());
}

void WelcomeWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    // Qt hides the window only after this handler returns. A receiver that calls releasePainting
    // directly from closed, without hiding the window first, would still find it visible and
    // release nothing.
    emit closed();
}
