#include "windows/WelcomeWindow.h"

#include "assets/Assets.h"
#include "session/ProgramTexts.h"
#include "windows/ProgramVersion.h"
#include "session/ProgramSession.h"
#include "widgets/Accessibility.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

const QColor WelcomeWindow::LinkColor(24, 88, 153);

namespace {

const char *const TagProperty = "tag";

int tagOf(const QObject *object)
{
    return object->property(TagProperty).toInt();
}

} // namespace

WelcomeWindow::WelcomeWindow(ProgramSession &session, Services &services, QWidget *parent)
    : QMainWindow(parent), m_services(services), m_session(session), m_folder(session.folder())
{
    createControls();
    formCreate();
}

WelcomeWindow::~WelcomeWindow() = default;

CanvasWidget *WelcomeWindow::newImage(const QRect &geometry, int tag, const QPixmap &picture)
{
    auto *image = new CanvasWidget(m_startPanel);
    image->setGeometry(geometry);
    image->setPicture(picture);
    if (tag) {
        image->setProperty(TagProperty, tag);
        image->setCursor(Qt::PointingHandCursor);
    }
    image->installEventFilter(this);
    return image;
}

QLabel *WelcomeWindow::newLinkLabel(const QRect &geometry, int tag)
{
    QLabel *label = newLabel(m_startPanel, geometry);
    label->setProperty(TagProperty, tag);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
    return label;
}

void WelcomeWindow::createControls()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(uiFont(FontTahoma, 11));
    setWindowIcon(QIcon(assetPixmap(QStringLiteral("logo"))));

    m_menuBar = menuBar();
    m_startAction = m_menuBar->addAction(QStringLiteral("开始(&S)"));
    m_languageAction = m_menuBar->addAction(QStringLiteral("English(&L)"));
    connect(m_startAction, &QAction::triggered, this, &WelcomeWindow::startClick);
    connect(m_languageAction, &QAction::triggered, this, &WelcomeWindow::english1Click);

    m_startPanel = new FillPanel;
    m_startPanel->setPalette(ColorScheme::lightPage(m_startPanel->palette()));
    m_startPanel->setFixedSize(ClientWidth, ClientHeight);
    m_startPanel->installEventFilter(this);
    setCentralWidget(m_startPanel);

    // Bottom to top.
    m_background = newImage(QRect(0, 0, ClientWidth, ClientHeight), 0, QPixmap());
    connect(m_background, &CanvasWidget::canvasRatioChanged, this, &WelcomeWindow::drawBack);
    m_startPicture = newImage(QRect(367, 288, 283, 49), 0, assetPixmap(QStringLiteral("start_cn")));
    m_startPicture->setCursor(Qt::PointingHandCursor);
    m_startPressedPicture = newImage(QRect(367, 288, 283, 49), 0, assetPixmap(QStringLiteral("start_hot_cn")));
    m_startPressedPicture->setCursor(Qt::PointingHandCursor);
    m_startPressedPicture->hide();

    const QPixmap strip = assetPixmap(QStringLiteral("link"));
    const QPixmap hot = assetPixmap(QStringLiteral("link_hot"));
    m_strip3 = newImage(QRect(25, 512, 601, 78), 3, strip);
    m_strip2 = newImage(QRect(25, 434, 601, 78), 2, strip);
    m_strip1 = newImage(QRect(25, 356, 601, 78), 1, strip);
    m_hotStrip3 = newImage(QRect(25, 512, 601, 78), 3, hot);
    m_hotStrip2 = newImage(QRect(25, 434, 601, 78), 2, hot);
    m_hotStrip1 = newImage(QRect(25, 356, 601, 78), 1, hot);
    for (CanvasWidget *image : {m_hotStrip1, m_hotStrip2, m_hotStrip3})
        image->hide();
    m_strip[0] = m_strip1;
    m_strip[1] = m_strip2;
    m_strip[2] = m_strip3;
    m_hot[0] = m_hotStrip1;
    m_hot[1] = m_hotStrip2;
    m_hot[2] = m_hotStrip3;

    m_banner = newImage(QRect(36, 19, 578, 263), 0, assetPixmap(QStringLiteral("banner_cn")));
    m_banner->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_beforeLabel = newLabel(m_startPanel, QRect(59, 319, 201, 22));
    m_beforeLabel->setFont(uiFont(FontYaHei, 16, true));
    setFontColor(m_beforeLabel, LinkColor);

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
    m_linkElements = {m_strip1, m_strip2, m_strip3, m_hotStrip1, m_hotStrip2, m_hotStrip3, m_stepTitle1, m_stepTitle2, m_stepTitle3,
                     m_stepText1, m_stepText2, m_stepText3};

    m_showAgainBox = new QCheckBox(m_startPanel);
    m_showAgainBox->setGeometry(32, 617, 217, 17);
    m_showAgainBox->setChecked(false);
    // Opaque, so that ticking it repaints the box alone, not the window.
    m_showAgainBox->setAutoFillBackground(true);
    m_showAgainBox->setBackgroundRole(QPalette::Window);
    QPalette white = m_showAgainBox->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_showAgainBox->setPalette(white);
    connect(m_showAgainBox, &QCheckBox::clicked, this, &WelcomeWindow::chkShowAgainClick);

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

void WelcomeWindow::formCreate()
{
    retranslate();
    m_startPanel->setColor(Qt::white);
    drawBack();
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void WelcomeWindow::loadLangPicture(CanvasWidget *image, const QString &name)
{
    // A picture file of the user's replaces the built-in one when it can be
    // decoded.
    if (m_folder.isEmpty())
        return;
    const QString path = QDir(m_folder).filePath(QStringLiteral("img/") + name);
    if (!QFileInfo::exists(path))
        return;
    QImage picture(path, "PNG");
    if (picture.isNull()) {
        qWarning("Picture %s could not be read; the built-in one stays", qPrintable(path));
        return;
    }
    image->setPicture(pictureFromFile(name, picture));
}

void WelcomeWindow::retranslate()
{
    const bool chinese = m_session.chinese();
    const QString suffix = chinese ? QStringLiteral("_cn.png") : QStringLiteral("_en.png");
    loadLangPicture(m_banner, QStringLiteral("Welcom") + suffix);
    loadLangPicture(m_startPicture, QStringLiteral("StratHere1") + suffix);
    loadLangPicture(m_startPressedPicture, QStringLiteral("StratHere2") + suffix);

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
    setAccessibleTexts(m_startPicture, spokenCaption(withoutMnemonic(m_startAction->text())));
    setAccessibleTexts(m_stepTitle1, m_stepTitle1->text(), m_stepText1->text());
    setAccessibleTexts(m_stepTitle2, m_stepTitle2->text(), m_stepText2->text());
    setAccessibleTexts(m_stepTitle3, m_stepTitle3->text(), m_stepText3->text());
    fitTexts();
}

void WelcomeWindow::drawBack()
{
    // A pale band behind the banner, white below, a thin line above the
    // check box.
    QImage &canvas = m_background->newCanvas();
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setPen(QPen(LinkColor, 1));
    painter.drawLine(0, 600, width(), 600);
    painter.fillRect(QRect(0, 0, m_startPanel->width(), 305), QColor(245, 249, 252));
}

void WelcomeWindow::fitTexts()
{
    // Fonts here run wider than the ones the window was drawn for.
    m_showAgainBox->resize(qMax(217, m_showAgainBox->sizeHint().width()), m_showAgainBox->height());
    m_beforeLabel->resize(qMax(201, m_beforeLabel->sizeHint().width()), m_beforeLabel->height());
}

void WelcomeWindow::showInfo(const QString &text)
{
    m_infoLabel->setText(text);
}

// --- events ---------------------------------------------------------------------

bool WelcomeWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint:
        // The panel fills the window: a repaint of all of it is the
        // window's own paint. Parts of it (a link lighting up, the check
        // box) are not.
        if (watched == m_startPanel && static_cast<QPaintEvent *>(event)->rect() == m_startPanel->rect())
            formPaint();
        break;
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (watched == m_startPicture || watched == m_startPressedPicture || m_linkElements.contains(watched))
            updateHover();
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
            break;
        if (watched == m_startPicture) {
            startClick();
            return true;
        }
        if (watched == m_stepTitle1 || watched == m_stepTitle2 || watched == m_stepTitle3) {
            openLink(tagOf(watched));
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        if (mouse->button() != Qt::LeftButton || !widget || !widget->rect().contains(mouse->position().toPoint()))
            break;
        if (watched == m_startPicture || watched == m_startPressedPicture) {
            startClick();
            return true;
        }
        // The plain link strips only light up; the click lands on the
        // highlighted strip above them, or on a heading or description.
        const int tag = tagOf(watched);
        const bool plainStrip = watched == m_strip1 || watched == m_strip2 || watched == m_strip3;
        if (m_linkElements.contains(watched) && !plainStrip && tag >= 1 && tag <= 3) {
            openLink(tag);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void WelcomeWindow::updateHover()
{
    const QPoint pos = m_startPanel->mapFromGlobal(QCursor::pos());
    const bool inside = m_startPanel->rect().contains(pos) && isVisible();
    // Under the mouse or holding the keyboard's focus, a link lights up.
    m_startPressedPicture->setVisible((inside && m_startPicture->geometry().contains(pos)) || m_startPicture->hasFocus());
    const QLabel *headings[] = {m_stepTitle1, m_stepTitle2, m_stepTitle3};
    for (int i = 0; i < 3; ++i)
        m_hot[i]->setVisible((inside && m_strip[i]->geometry().contains(pos)) || headings[i]->hasFocus());
}

void WelcomeWindow::formPaint()
{
    if (m_session.welcomeScreen() || m_handOverQueued)
        return;
    // Not from inside the paint itself.
    m_handOverQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_handOverQueued = false;
        if (!m_session.welcomeScreen() && isVisible())
            startClick();
    });
}

void WelcomeWindow::startClick()
{
    hide();
    emit startRequested();
}

void WelcomeWindow::openLink(int tag)
{
    static const char *const keys[] = {"lang_Wel_Litle1Link", "lang_Wel_Litle2Link", "lang_Wel_Litle3Link"};
    if (tag < 1 || tag > 3)
        return;
    // A failure shows nothing.
    m_services.getShell().openUrl(langText(QString::fromLatin1(keys[tag - 1])));
}

void WelcomeWindow::chkShowAgainClick()
{
    m_session.setWelcomeScreen(!m_showAgainBox->isChecked());
    showInfo(m_session.saveWelcomeScreen() ? QString() : langText(QStringLiteral("lang_Hint_IniWriteErr")).trimmed());
}

void WelcomeWindow::english1Click()
{
    if (!m_languageSwitch || !m_languageSwitch())
        showInfo(langText(QStringLiteral("lang_Hint_IniWriteErr")).trimmed());
}

void WelcomeWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    formClose();
}

void WelcomeWindow::formClose()
{
    if (m_closed)
        return;
    m_closed = true;
    if (!m_session.closeSettings())
        qWarning("GPIOPort could not be written to %s", SettingsFileName);
    emit closed();
}
