#include "windows/AboutDialog.h"

#include "assets/untAssets.h"
#include "session/ProgramTexts.h"
#include "widgets/untAccess.h"
#include "widgets/untControls.h"
#include "widgets/untDraw.h"
#include "windows/ButtonWidth.h"
#include "windows/KivoVersion.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A label at least as large as designed, larger for a longer text.
QLabel *NewCaption(QWidget *parent, int width, int height = 13)
{
    QLabel *label = NewLabel(parent, QRect());
    label->setMinimumSize(width, height);
    return label;
}

} // namespace

AboutDialog::AboutDialog(Services &services, const QString &folder, QWidget *parent)
    : QDialog(parent), FServices(services), FFolder(folder)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(KivoFont(FontMSSansSerif, 11));
    setFixedSize(473, 235);
    SchemeFill::attach(this, ColorScheme::Role::Surface);
    setAutoFillBackground(true);

    img_About = new TKivoImage(this);
    img_About->setFixedSize(79, 80);
    img_About->setPicture(AssetPixmap(QStringLiteral("logo"), QSize(79, 80)));

    lbl_SoftName = NewCaption(this, 247);
    lbl_About_version = NewCaption(this, 41);
    lbl_version = NewCaption(this, 157);
    lbl_Aboutl_Description = NewCaption(this, 265, 73);
    lbl_Aboutl_Description->setWordWrap(true);
    lbl_Aboutl_Description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setFixedHeight(2);
    lbl_About_Contact = NewCaption(this, 73);
    lbl_About_Website = NewCaption(this, 169);
    lbl_About_Website->setCursor(Qt::PointingHandCursor);
    QFont link = lbl_About_Website->font();
    link.setUnderline(true);
    lbl_About_Website->setFont(link);
    SchemeFill::attach(lbl_About_Website, ColorScheme::Role::WebLink, QPalette::WindowText);
    lbl_About_Website->installEventFilter(this);
    lbl_About_Tel = NewCaption(this, 82);
    lbl_About_Email = NewCaption(this, 121);
    // Shortened to its width, so its text never widens the window.
    lbl_About_Settings = NewCaption(this, 0);
    lbl_About_Settings->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    btn_About_Yes = new QPushButton(this);
    connect(btn_About_Yes, &QPushButton::clicked, this, &AboutDialog::btn_About_YesClick);

    // Each band keeps the left and right edges it was designed with; a
    // caption longer than designed pushes what follows it on its row.
    auto *version = new QHBoxLayout;
    version->setSpacing(1);
    version->addWidget(lbl_About_version);
    version->addWidget(lbl_version);
    version->addStretch();
    auto *picture = new QVBoxLayout;
    picture->setContentsMargins(0, 7, 0, 0);
    picture->addWidget(img_About);
    picture->addStretch();
    auto *top = new QGridLayout;
    top->setContentsMargins(48, 0, 38, 0);
    top->setHorizontalSpacing(43);
    top->setVerticalSpacing(7);
    top->setColumnMinimumWidth(0, 79);
    top->addLayout(picture, 0, 0, 3, 1, Qt::AlignLeft | Qt::AlignTop);
    top->addWidget(lbl_SoftName, 0, 1, Qt::AlignLeft);
    top->addLayout(version, 1, 1);
    top->addWidget(lbl_Aboutl_Description, 2, 1);

    auto *bevel = new QHBoxLayout;
    bevel->setContentsMargins(25, 0, 39, 0);
    bevel->addWidget(Bevel1);

    // The web link sits a pixel above its caption.
    auto *contact = new QHBoxLayout;
    contact->setSpacing(3);
    contact->addStrut(14);
    contact->addWidget(lbl_About_Contact, 0, Qt::AlignBottom);
    contact->addWidget(lbl_About_Website, 0, Qt::AlignTop);
    contact->addStretch();
    auto *phone = new QHBoxLayout;
    phone->setSpacing(3);
    phone->addWidget(lbl_About_Tel);
    phone->addWidget(lbl_About_Email);
    phone->addStretch();
    auto *rows = new QVBoxLayout;
    rows->setSpacing(1);
    rows->addLayout(contact);
    rows->addLayout(phone);
    rows->addStretch();
    auto *ok = new QVBoxLayout;
    ok->setContentsMargins(0, 4, 0, 0);
    ok->addWidget(btn_About_Yes);
    ok->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(39, 0, 55, 0);
    bottom->setSpacing(0);
    bottom->addLayout(rows, 1);
    bottom->addLayout(ok);

    auto *settings = new QHBoxLayout;
    settings->setContentsMargins(39, 0, 39, 0);
    settings->addWidget(lbl_About_Settings);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 31, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addSpacing(3);
    layout->addLayout(bevel);
    layout->addSpacing(18);
    layout->addLayout(bottom);
    layout->addSpacing(12);
    layout->addLayout(settings);
    layout->addStretch();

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
                img_About->setFixedSize(picture.size());
                img_About->setPicture(QPixmap::fromImage(picture));
            }
        }
    }
    // Placed before the first showing, as callers read the geometry.
    layout->activate();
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
    FitButton(btn_About_Yes, QSize(111, 25));
    // The folder is shortened to the width the new texts leave it.
    layout()->activate();
    const QString settings = LangText("lang_Hint_SettingsFolder").arg(QDir::toNativeSeparators(FFolder));
    lbl_About_Settings->setText(
        lbl_About_Settings->fontMetrics().elidedText(settings, Qt::ElideMiddle, lbl_About_Settings->width()));
    lbl_About_Settings->setToolTip(settings);
    SetAccessibleTexts(lbl_About_Website, lbl_About_Website->text(), SpokenCaption(LangText("lang_About_Contact")));
    SetAccessibleTexts(btn_About_Yes, SpokenCaption(btn_About_Yes->text()));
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
