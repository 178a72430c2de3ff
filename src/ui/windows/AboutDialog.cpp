#include "windows/AboutDialog.h"

#include "assets/untAssets.h"
#include "session/ProgramTexts.h"
#include "widgets/untAccess.h"
#include "widgets/untControls.h"
#include "widgets/untDraw.h"
#include "windows/KivoVersion.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

AboutDialog::AboutDialog(Services &services, const QString &folder, QWidget *parent)
    : QDialog(parent), FServices(services), FFolder(folder)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(KivoFont(FontMSSansSerif, 11));
    setFixedSize(473, 235);
    SchemeFill::attach(this, ColorScheme::Role::Surface);
    setAutoFillBackground(true);

    img_About = new TKivoImage(this);
    img_About->setGeometry(48, 38, 79, 80);
    img_About->setPicture(AssetPixmap(QStringLiteral("logo"), QSize(79, 80)));

    lbl_SoftName = NewLabel(this, QRect(170, 31, 247, 13));
    lbl_About_version = NewLabel(this, QRect(170, 51, 41, 13));
    lbl_version = NewLabel(this, QRect(212, 51, 157, 13));
    lbl_Aboutl_Description = NewLabel(this, QRect(170, 71, 265, 73));
    lbl_Aboutl_Description->setWordWrap(true);
    lbl_Aboutl_Description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(25, 147, 409, 2);
    lbl_About_Contact = NewLabel(this, QRect(39, 168, 73, 13));
    lbl_About_Website = NewLabel(this, QRect(106, 167, 169, 13));
    lbl_About_Website->setCursor(Qt::PointingHandCursor);
    QFont link = lbl_About_Website->font();
    link.setUnderline(true);
    lbl_About_Website->setFont(link);
    SchemeFill::attach(lbl_About_Website, ColorScheme::Role::WebLink, QPalette::WindowText);
    lbl_About_Website->installEventFilter(this);
    lbl_About_Tel = NewLabel(this, QRect(39, 182, 82, 13));
    lbl_About_Email = NewLabel(this, QRect(124, 182, 121, 13));
    lbl_About_Settings = NewLabel(this, QRect(39, 208, 395, 13));
    btn_About_Yes = new QPushButton(this);
    btn_About_Yes->setGeometry(307, 171, 111, 25);
    connect(btn_About_Yes, &QPushButton::clicked, this, &AboutDialog::btn_About_YesClick);

    setObjectName(QStringLiteral("frm_About"));
    const std::pair<QWidget *, const char *> names[] = {
        {img_About, "img_About"}, {lbl_SoftName, "lbl_SoftName"}, {lbl_About_version, "lbl_About_version"},
        {lbl_version, "lbl_version"}, {lbl_Aboutl_Description, "lbl_Aboutl_Description"}, {Bevel1, "Bevel1"},
        {lbl_About_Contact, "lbl_About_Contact"}, {lbl_About_Website, "lbl_About_Website"},
        {lbl_About_Tel, "lbl_About_Tel"}, {lbl_About_Email, "lbl_About_Email"},
        {lbl_About_Settings, "lbl_About_Settings"}, {btn_About_Yes, "btn_About_Yes"}};
    for (const auto &[widget, name] : names)
        widget->setObjectName(QLatin1String(name));
    // The web link is reached by Tab too and opens with Enter or Space.
    lbl_About_Website->setFocusPolicy(Qt::TabFocus);
    setTabOrder(lbl_About_Website, btn_About_Yes);

    Retranslate();
    lbl_version->setText(QStringLiteral(" V") + FileVersionText());

    // A picture of our own beside the program replaces the logo.
    if (!folder.isEmpty()) {
        const QString path = QDir(folder).filePath(QStringLiteral("About.jpg"));
        if (QFileInfo::exists(path)) {
            const QImage picture(path, "JPG");
            if (picture.isNull()) {
                qWarning("Picture %s could not be read; the logo stays", qPrintable(path));
            } else {
                img_About->resize(picture.size());
                img_About->setPicture(QPixmap::fromImage(picture));
            }
        }
    }
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::Retranslate()
{
    setWindowTitle(LangText("lang_About_Title"));
    lbl_SoftName->setText(LangText("lang_About_SoftName"));
    lbl_About_version->setText(LangText("lang_About_Version"));
    lbl_Aboutl_Description->setText(LangText("lang_About_Description"));
    lbl_About_Contact->setText(LangText("lang_About_Contact"));
    lbl_About_Website->setText(LangText("lang_About_Website"));
    lbl_About_Tel->setText(LangText("lang_About_Tel"));
    lbl_About_Email->setText(LangText("lang_About_Email"));
    btn_About_Yes->setText(LangText("lang_About_OK"));
    const QString settings = LangText("lang_Hint_SettingsFolder").arg(QDir::toNativeSeparators(FFolder));
    lbl_About_Settings->setText(
        lbl_About_Settings->fontMetrics().elidedText(settings, Qt::ElideMiddle, lbl_About_Settings->width()));
    lbl_About_Settings->setToolTip(settings);
    SetAccessibleTexts(lbl_About_Website, lbl_About_Website->text(), SpokenCaption(LangText("lang_About_Contact")));
    SetAccessibleTexts(btn_About_Yes, SpokenCaption(btn_About_Yes->text()));
    FitTexts();
}

void AboutDialog::FitTexts()
{
    for (QLabel *label : {lbl_SoftName, lbl_About_version, lbl_About_Contact, lbl_About_Website, lbl_About_Tel,
                          lbl_About_Email}) {
        const QSize hint = label->sizeHint();
        label->resize(qMax(label->width(), hint.width()), qMax(label->height(), hint.height()));
    }
    // What follows a caption on its row keeps clear of it.
    lbl_version->resize(lbl_version->width(), lbl_About_version->height());
    lbl_version->move(qMax(212, lbl_About_version->geometry().right() + 2), lbl_version->y());
    lbl_About_Website->move(qMax(106, lbl_About_Contact->geometry().right() + 4), lbl_About_Website->y());
    lbl_About_Email->move(qMax(124, lbl_About_Tel->geometry().right() + 4), lbl_About_Email->y());
}

bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lbl_About_Website && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            lbl_About_WebsiteClick();
            return true;
        }
    }
    if (watched == lbl_About_Website && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && lbl_About_Website->rect().contains(mouse->position().toPoint())) {
            lbl_About_WebsiteClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AboutDialog::lbl_About_WebsiteClick()
{
    FServices.GetShell().OpenURL(lbl_About_Website->text());
}

void AboutDialog::btn_About_YesClick()
{
    hide();
}
