#include "windows/WelcomeWindow.h"

#include "assets/untAssets.h"
#include "session/ProgramTexts.h"
#include "windows/KivoVersion.h"
#include "session/ProgramSettings.h"
#include "widgets/untAccess.h"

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

int TagOf(const QObject *object)
{
    return object->property(TagProperty).toInt();
}

} // namespace

WelcomeWindow::WelcomeWindow(Services &services, const QString &folder, QWidget *parent)
    : QMainWindow(parent), FServices(services), FFolder(folder)
{
    CreateControls();
    FormCreate();
}

WelcomeWindow::~WelcomeWindow() = default;

TKivoImage *WelcomeWindow::NewImage(const QRect &geometry, int tag, const QPixmap &picture)
{
    auto *image = new TKivoImage(pnl_Start);
    image->setGeometry(geometry);
    image->setPicture(picture);
    if (tag) {
        image->setProperty(TagProperty, tag);
        image->setCursor(Qt::PointingHandCursor);
    }
    image->installEventFilter(this);
    return image;
}

QLabel *WelcomeWindow::NewLinkLabel(const QRect &geometry, int tag)
{
    QLabel *label = NewLabel(pnl_Start, geometry);
    label->setProperty(TagProperty, tag);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
    return label;
}

void WelcomeWindow::CreateControls()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(KivoFont(FontTahoma, 11));
    setWindowIcon(QIcon(AssetPixmap(QStringLiteral("logo"))));

    mm1 = menuBar();
    S1 = mm1->addAction(QStringLiteral("开始(&S)"));
    English1 = mm1->addAction(QStringLiteral("English(&L)"));
    connect(S1, &QAction::triggered, this, &WelcomeWindow::StartClick);
    connect(English1, &QAction::triggered, this, &WelcomeWindow::English1Click);

    pnl_Start = new TPanel;
    pnl_Start->setPalette(ColorScheme::lightPage(pnl_Start->palette()));
    pnl_Start->setFixedSize(ClientWidth, ClientHeight);
    pnl_Start->installEventFilter(this);
    setCentralWidget(pnl_Start);

    // Bottom to top.
    img_Strat_Back = NewImage(QRect(0, 0, ClientWidth, ClientHeight), 0, QPixmap());
    connect(img_Strat_Back, &TKivoImage::canvasRatioChanged, this, &WelcomeWindow::DrawBack);
    img_StartHere = NewImage(QRect(367, 288, 283, 49), 0, AssetPixmap(QStringLiteral("start_cn")));
    img_StartHere->setCursor(Qt::PointingHandCursor);
    img_StartHere_Click = NewImage(QRect(367, 288, 283, 49), 0, AssetPixmap(QStringLiteral("start_hot_cn")));
    img_StartHere_Click->setCursor(Qt::PointingHandCursor);
    img_StartHere_Click->hide();

    const QPixmap strip = AssetPixmap(QStringLiteral("link"));
    const QPixmap hot = AssetPixmap(QStringLiteral("link_hot"));
    img0_3 = NewImage(QRect(25, 512, 601, 78), 3, strip);
    img0_2 = NewImage(QRect(25, 434, 601, 78), 2, strip);
    img0_1 = NewImage(QRect(25, 356, 601, 78), 1, strip);
    img1_3 = NewImage(QRect(25, 512, 601, 78), 3, hot);
    img1_2 = NewImage(QRect(25, 434, 601, 78), 2, hot);
    img1_1 = NewImage(QRect(25, 356, 601, 78), 1, hot);
    for (TKivoImage *image : {img1_1, img1_2, img1_3})
        image->hide();
    FStrip[0] = img0_1;
    FStrip[1] = img0_2;
    FStrip[2] = img0_3;
    FHot[0] = img1_1;
    FHot[1] = img1_2;
    FHot[2] = img1_3;

    img_Welcom = NewImage(QRect(36, 19, 578, 263), 0, AssetPixmap(QStringLiteral("banner_cn")));
    img_Welcom->setAttribute(Qt::WA_TransparentForMouseEvents);

    lbl_Before = NewLabel(pnl_Start, QRect(59, 319, 201, 22));
    lbl_Before->setFont(KivoFont(FontYaHei, 16, true));
    SetFontColor(lbl_Before, LinkColor);

    lbl_Litle1 = NewLinkLabel(QRect(89, 362, 500, 20), 1);
    lbl_Litle2 = NewLinkLabel(QRect(89, 441, 500, 20), 2);
    lbl_Litle3 = NewLinkLabel(QRect(89, 520, 500, 20), 3);
    for (QLabel *label : {lbl_Litle1, lbl_Litle2, lbl_Litle3}) {
        label->setFont(KivoFont(FontYaHei, 13, true, true));
        SetFontColor(label, LinkColor);
    }
    lbl_Litle1Info = NewLinkLabel(QRect(89, 381, 497, 30), 1);
    lbl_Litle2Info = NewLinkLabel(QRect(89, 460, 497, 30), 2);
    lbl_Litle3Info = NewLinkLabel(QRect(89, 539, 497, 30), 3);
    for (QLabel *label : {lbl_Litle1Info, lbl_Litle2Info, lbl_Litle3Info}) {
        label->setFont(KivoFont(FontYaHei, 11));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        SetFontColor(label, QColor(0x80, 0x80, 0x80));
    }
    FLinkElements = {img0_1, img0_2, img0_3, img1_1, img1_2, img1_3, lbl_Litle1, lbl_Litle2, lbl_Litle3,
                     lbl_Litle1Info, lbl_Litle2Info, lbl_Litle3Info};

    chk_ShowAgain = new QCheckBox(pnl_Start);
    chk_ShowAgain->setGeometry(32, 617, 217, 17);
    chk_ShowAgain->setChecked(false);
    // Opaque, so that ticking it repaints the box alone, not the window.
    chk_ShowAgain->setAutoFillBackground(true);
    chk_ShowAgain->setBackgroundRole(QPalette::Window);
    QPalette white = chk_ShowAgain->palette();
    white.setColor(QPalette::Window, Qt::white);
    chk_ShowAgain->setPalette(white);
    connect(chk_ShowAgain, &QCheckBox::clicked, this, &WelcomeWindow::chk_ShowAgainClick);

    // The start picture and the three headings are reached by Tab, in
    // reading order; Enter or Space acts as a click.
    for (QWidget *w : std::initializer_list<QWidget *>{img_StartHere, lbl_Litle1, lbl_Litle2, lbl_Litle3})
        w->setFocusPolicy(Qt::TabFocus);
    setTabOrder(img_StartHere, lbl_Litle1);
    setTabOrder(lbl_Litle1, lbl_Litle2);
    setTabOrder(lbl_Litle2, lbl_Litle3);
    setTabOrder(lbl_Litle3, chk_ShowAgain);

    lbl_Info = NewLabel(pnl_Start, QRect(300, 617, 330, 17));
    lbl_Info->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetFontColor(lbl_Info, QColor(0xC0, 0x20, 0x20));

    setFixedSize(ClientWidth, ClientHeight + mm1->sizeHint().height());

    setObjectName(QStringLiteral("frm_Welcom"));
    const std::pair<QObject *, const char *> names[] = {
        {mm1, "mm1"}, {S1, "S1"}, {English1, "English1"}, {pnl_Start, "pnl_Start"},
        {img_Strat_Back, "img_Strat_Back"}, {img_StartHere, "img_StartHere"},
        {img_StartHere_Click, "img_StartHere_Click"}, {img0_3, "img0_3"}, {img0_2, "img0_2"}, {img0_1, "img0_1"},
        {img1_3, "img1_3"}, {img1_2, "img1_2"}, {img1_1, "img1_1"}, {img_Welcom, "img_Welcom"},
        {lbl_Before, "lbl_Before"}, {lbl_Litle1, "lbl_Litle1"}, {lbl_Litle2, "lbl_Litle2"},
        {lbl_Litle3, "lbl_Litle3"}, {lbl_Litle1Info, "lbl_Litle1Info"}, {lbl_Litle2Info, "lbl_Litle2Info"},
        {lbl_Litle3Info, "lbl_Litle3Info"}, {chk_ShowAgain, "chk_ShowAgain"}, {lbl_Info, "lbl_Info"}};
    for (const auto &[object, name] : names)
        object->setObjectName(QLatin1String(name));
}

void WelcomeWindow::FormCreate()
{
    CreateLangList(FFolder);
    OpenSettings(FFolder);
    Retranslate();
    pnl_Start->SetColor(Qt::white);
    DrawBack();
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void WelcomeWindow::LoadLangPicture(TKivoImage *image, const QString &name)
{
    // A picture file of the user's replaces the built-in one when it can be
    // decoded.
    if (FFolder.isEmpty())
        return;
    const QString path = QDir(FFolder).filePath(QStringLiteral("img/") + name);
    if (!QFileInfo::exists(path))
        return;
    QImage picture(path, "PNG");
    if (picture.isNull()) {
        qWarning("Picture %s could not be read; the built-in one stays", qPrintable(path));
        return;
    }
    image->setPicture(PictureFromFile(name, picture));
}

void WelcomeWindow::Retranslate()
{
    const bool chinese = LangList && LangList->LangBool;
    const QString suffix = chinese ? QStringLiteral("_cn.png") : QStringLiteral("_en.png");
    LoadLangPicture(img_Welcom, QStringLiteral("Welcom") + suffix);
    LoadLangPicture(img_StartHere, QStringLiteral("StratHere1") + suffix);
    LoadLangPicture(img_StartHere_Click, QStringLiteral("StratHere2") + suffix);

    setWindowTitle(ProgramTitle());
    S1->setText(LangText("lang_Menu_Start"));
    English1->setText(LangText("lang_Menu_lang"));
    lbl_Before->setText(LangText("lang_Wel_Related"));
    lbl_Litle1->setText(LangText("lang_Wel_Litle1"));
    lbl_Litle1Info->setText(LangText("lang_Wel_Litle1Info"));
    lbl_Litle2->setText(LangText("lang_Wel_Litle2"));
    lbl_Litle2Info->setText(LangText("lang_Wel_Litle2Info"));
    lbl_Litle3->setText(LangText("lang_Wel_Litle3"));
    lbl_Litle3Info->setText(LangText("lang_Wel_Litle3Info"));
    chk_ShowAgain->setText(LangText("lang_Wel_ShowAgain"));
    SetAccessibleTexts(img_StartHere, SpokenCaption(WithoutMnemonic(S1->text())));
    SetAccessibleTexts(lbl_Litle1, lbl_Litle1->text(), lbl_Litle1Info->text());
    SetAccessibleTexts(lbl_Litle2, lbl_Litle2->text(), lbl_Litle2Info->text());
    SetAccessibleTexts(lbl_Litle3, lbl_Litle3->text(), lbl_Litle3Info->text());
    FitTexts();
}

void WelcomeWindow::DrawBack()
{
    // A pale band behind the banner, white below, a thin line above the
    // check box.
    QImage &canvas = img_Strat_Back->newCanvas();
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setPen(QPen(LinkColor, 1));
    painter.drawLine(0, 600, width(), 600);
    painter.fillRect(QRect(0, 0, pnl_Start->width(), 305), QColor(245, 249, 252));
}

void WelcomeWindow::FitTexts()
{
    // Fonts here run wider than the ones the window was drawn for.
    chk_ShowAgain->resize(qMax(217, chk_ShowAgain->sizeHint().width()), chk_ShowAgain->height());
    lbl_Before->resize(qMax(201, lbl_Before->sizeHint().width()), lbl_Before->height());
}

void WelcomeWindow::ShowInfo(const QString &text)
{
    lbl_Info->setText(text);
}

// --- events ---------------------------------------------------------------------

bool WelcomeWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint:
        // The panel fills the window: a repaint of all of it is the
        // window's own paint. Parts of it (a link lighting up, the check
        // box) are not.
        if (watched == pnl_Start && static_cast<QPaintEvent *>(event)->rect() == pnl_Start->rect())
            FormPaint();
        break;
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (watched == img_StartHere || watched == img_StartHere_Click || FLinkElements.contains(watched))
            UpdateHover();
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
            break;
        if (watched == img_StartHere) {
            StartClick();
            return true;
        }
        if (watched == lbl_Litle1 || watched == lbl_Litle2 || watched == lbl_Litle3) {
            OpenLink(TagOf(watched));
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        if (mouse->button() != Qt::LeftButton || !widget || !widget->rect().contains(mouse->position().toPoint()))
            break;
        if (watched == img_StartHere || watched == img_StartHere_Click) {
            StartClick();
            return true;
        }
        // The plain link strips only light up; the click lands on the
        // highlighted strip above them, or on a heading or description.
        const int tag = TagOf(watched);
        const bool plainStrip = watched == img0_1 || watched == img0_2 || watched == img0_3;
        if (FLinkElements.contains(watched) && !plainStrip && tag >= 1 && tag <= 3) {
            OpenLink(tag);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void WelcomeWindow::UpdateHover()
{
    const QPoint pos = pnl_Start->mapFromGlobal(QCursor::pos());
    const bool inside = pnl_Start->rect().contains(pos) && isVisible();
    // Under the mouse or holding the keyboard's focus, a link lights up.
    img_StartHere_Click->setVisible((inside && img_StartHere->geometry().contains(pos)) || img_StartHere->hasFocus());
    const QLabel *headings[] = {lbl_Litle1, lbl_Litle2, lbl_Litle3};
    for (int i = 0; i < 3; ++i)
        FHot[i]->setVisible((inside && FStrip[i]->geometry().contains(pos)) || headings[i]->hasFocus());
}

void WelcomeWindow::FormPaint()
{
    if (WelcomScreen || FHandOverQueued)
        return;
    // Not from inside the paint itself.
    FHandOverQueued = true;
    QTimer::singleShot(0, this, [this] {
        FHandOverQueued = false;
        if (!WelcomScreen && isVisible())
            StartClick();
    });
}

void WelcomeWindow::StartClick()
{
    hide();
    emit startRequested();
}

void WelcomeWindow::OpenLink(int Tag)
{
    static const char *const keys[] = {"lang_Wel_Litle1Link", "lang_Wel_Litle2Link", "lang_Wel_Litle3Link"};
    if (Tag < 1 || Tag > 3)
        return;
    // A failure shows nothing.
    FServices.GetShell().OpenURL(LangText(QString::fromLatin1(keys[Tag - 1])));
}

void WelcomeWindow::chk_ShowAgainClick()
{
    WelcomScreen = !chk_ShowAgain->isChecked();
    ShowInfo(SaveWelcomScreen() ? QString() : LangText(QStringLiteral("lang_Hint_IniWriteErr")).trimmed());
}

void WelcomeWindow::English1Click()
{
    if (!FLanguageSwitch || !FLanguageSwitch())
        ShowInfo(LangText(QStringLiteral("lang_Hint_IniWriteErr")).trimmed());
}

void WelcomeWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    FormClose();
}

void WelcomeWindow::FormClose()
{
    if (FClosed)
        return;
    FClosed = true;
    if (!CloseSettings())
        qWarning("GPIOPort could not be written to %s", SettingsFileName);
    FreeLangList();
    emit closed();
}
