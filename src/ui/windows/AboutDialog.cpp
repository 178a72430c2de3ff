/*
 * Builds a fixed-size window from nested layouts and fills it with texts that can be replaced
 * while it lives. The constructor creates the widgets, lays them out, calls retranslate() for the
 * texts and then sets the version and an optional picture from the folder. retranslate() may be
 * called again after a language change; it relies on the finished layout, because the folder line
 * is cut to the width its label really has. The web address is a plain label that acts as a link
 * through eventFilter(), which passes both mouse and keyboard use to openWebsite().
 */
#include "windows/AboutDialog.h"

#include "assets/Assets.h"
#include "session/ProgramTexts.h"
#include "widgets/Accessibility.h"
#include "widgets/Controls.h"
#include "widgets/CanvasWidget.h"
#include "windows/ButtonWidth.h"
#include "windows/ProgramVersion.h"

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
QLabel *newCaption(QWidget *parent, int width, int height = 13)
{
    // The rectangle is left empty because the layouts place the label. A minimum size rather than
    // a fixed one lets a longer translation grow.
    QLabel *label = newLabel(parent, QRect());
    label->setMinimumSize(width, height);
    return label;
}

} // namespace

AboutDialog::AboutDialog(Services &services, const QString &folder, QWidget *parent)
    : QDialog(parent), m_services(services), m_folder(folder)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(uiFont(FontMSSansSerif, 11));
    setFixedSize(473, 235);
    SchemeFill::attach(this, ColorScheme::Role::Surface);
    setAutoFillBackground(true);

    m_picture = new CanvasWidget(this);
    m_picture->setFixedSize(79, 80);
    m_picture->setPicture(assetPixmap(QStringLiteral("logo"), QSize(79, 80)));

    m_programNameLabel = newCaption(this, 247);
    m_aboutVersionLabel = newCaption(this, 41);
    m_versionLabel = newCaption(this, 157);
    m_descriptionLabel = newCaption(this, 265, 73);
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_bevel = new QFrame(this);
    m_bevel->setFrameShape(QFrame::HLine);
    m_bevel->setFrameShadow(QFrame::Sunken);
    m_bevel->setFixedHeight(2);
    m_contactLabel = newCaption(this, 73);
    m_websiteLabel = newCaption(this, 169);
    // A label has no click signal and takes no keys by itself, so the cursor, the underline and
    // the event filter below together make it a link.
    m_websiteLabel->setCursor(Qt::PointingHandCursor);
    QFont link = m_websiteLabel->font();
    link.setUnderline(true);
    m_websiteLabel->setFont(link);
    SchemeFill::attach(m_websiteLabel, ColorScheme::Role::WebLink, QPalette::WindowText);
    m_websiteLabel->installEventFilter(this);
    m_phoneLabel = newCaption(this, 82);
    m_emailLabel = newCaption(this, 121);
    // Shortened to its width, so its text never widens the window.
    m_settingsLabel = newCaption(this, 0);
    m_settingsLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_okButton = new QPushButton(this);
    // Hiding keeps the dialog object and its texts, so the owner can show it again.
    connect(m_okButton, &QPushButton::clicked, this, &QWidget::hide);

    // Each band keeps the left and right edges it was designed with; a
    // caption longer than designed pushes what follows it on its row.
    auto *version = new QHBoxLayout;
    version->setSpacing(1);
    version->addWidget(m_aboutVersionLabel);
    version->addWidget(m_versionLabel);
    version->addStretch();
    auto *picture = new QVBoxLayout;
    picture->setContentsMargins(0, 7, 0, 0);
    picture->addWidget(m_picture);
    picture->addStretch();
    auto *top = new QGridLayout;
    // The text column starts at 48 + 79 + 43 = 170 and ends 38 before the right edge at 435, which
    // is just the 265 the description asks for. The picture column keeps its 79 for a narrower
    // picture; a wider one pushes the texts to the right.
    top->setContentsMargins(48, 0, 38, 0);
    top->setHorizontalSpacing(43);
    top->setVerticalSpacing(7);
    top->setColumnMinimumWidth(0, 79);
    top->addLayout(picture, 0, 0, 3, 1, Qt::AlignLeft | Qt::AlignTop);
    top->addWidget(m_programNameLabel, 0, 1, Qt::AlignLeft);
    top->addLayout(version, 1, 1);
    top->addWidget(m_descriptionLabel, 2, 1);

    auto *bevel = new QHBoxLayout;
    bevel->setContentsMargins(25, 0, 39, 0);
    bevel->addWidget(m_bevel);

    // The web link sits a pixel above its caption.
    auto *contact = new QHBoxLayout;
    contact->setSpacing(3);
    // The strut makes the row at least 14 high. With labels 13 high, the bottom-aligned caption
    // then starts one pixel below the top-aligned link.
    contact->addStrut(14);
    contact->addWidget(m_contactLabel, 0, Qt::AlignBottom);
    contact->addWidget(m_websiteLabel, 0, Qt::AlignTop);
    contact->addStretch();
    auto *phone = new QHBoxLayout;
    phone->setSpacing(3);
    phone->addWidget(m_phoneLabel);
    phone->addWidget(m_emailLabel);
    phone->addStretch();
    auto *rows = new QVBoxLayout;
    rows->setSpacing(1);
    rows->addLayout(contact);
    rows->addLayout(phone);
    rows->addStretch();
    auto *ok = new QVBoxLayout;
    ok->setContentsMargins(0, 4, 0, 0);
    ok->addWidget(m_okButton);
    ok->addStretch();
    auto *bottom = new QHBoxLayout;
    // The button's right edge stays at 473 - 55 = 418. The rows take the spare width, so a button
    // wider than its designed 111 grows to the left.
    bottom->setContentsMargins(39, 0, 55, 0);
    bottom->setSpacing(0);
    bottom->addLayout(rows, 1);
    bottom->addLayout(ok);

    auto *settings = new QHBoxLayout;
    settings->setContentsMargins(39, 0, 39, 0);
    settings->addWidget(m_settingsLabel);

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
        {m_picture, "img_About"}, {m_programNameLabel, "lbl_SoftName"}, {m_aboutVersionLabel, "lbl_About_version"},
        {m_versionLabel, "lbl_version"}, {m_descriptionLabel, "lbl_Aboutl_Description"}, {m_bevel, "Bevel1"},
        {m_contactLabel, "lbl_About_Contact"}, {m_websiteLabel, "lbl_About_Website"},
        {m_phoneLabel, "lbl_About_Tel"}, {m_emailLabel, "lbl_About_Email"},
        {m_settingsLabel, "lbl_About_Settings"}, {m_okButton, "btn_About_Yes"}};
    for (const auto &[widget, name] : names)
        widget->setObjectName(QLatin1String(name));
    // The web link is reached by Tab too and opens with Enter or Space.
    m_websiteLabel->setFocusPolicy(Qt::TabFocus);
    setTabOrder(m_websiteLabel, m_okButton);

    // Needs the widgets and the installed layout, as it activates the layout to measure the folder
    // line. The version text is set afterwards and once only, since retranslate() does not touch
    // it.
    retranslate();
    m_versionLabel->setText(QStringLiteral(" V") + fileVersionText());

    // A picture of our own beside the program replaces the logo.
    if (!folder.isEmpty()) {
        const QString path = QDir(folder).filePath(QStringLiteral("About.jpg"));
        if (QFileInfo::exists(path)) {
            const QImage picture(path, "JPG");
            if (picture.isNull()) {
                qWarning("Picture %s could not be read; the logo stays", qPrintable(path));
            } else {
                // The widget was fixed to the logo's 79 by 80, so it takes the new picture's size
                // before it gets the picture.
                m_picture->setFixedSize(picture.size());
                m_picture->setPicture(QPixmap::fromImage(picture));
            }
        }
    }
    // Placed before the first showing, as callers read the geometry.
    layout->activate();
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::retranslate()
{
    setWindowTitle(langText("lang_About_Title"));
    m_programNameLabel->setText(langText("lang_About_SoftName"));
    m_aboutVersionLabel->setText(langText("lang_About_Version"));
    m_descriptionLabel->setText(langText("lang_About_Description"));
    m_contactLabel->setText(langText("lang_About_Contact"));
    m_websiteLabel->setText(langText("lang_About_Website"));
    m_phoneLabel->setText(langText("lang_About_Tel"));
    m_emailLabel->setText(langText("lang_About_Email"));
    m_okButton->setText(langText("lang_About_OK"));
    // 111 by 25 is the least size: a text that needs 130 gives 130 by 25. This comes after
    // setText(), as the width is measured from the button's current text.
    fitButton(m_okButton, QSize(111, 25));
    // The folder is shortened to the width the new texts leave it.
    layout()->activate();
    // With side margins of 39 the label is 473 - 78 = 395 wide. A longer text loses its middle,
    // which keeps the start and the last folder names readable, and the tooltip holds it in full.
    const QString settings = langText("lang_Hint_SettingsFolder").arg(QDir::toNativeSeparators(m_folder));
    m_settingsLabel->setText(
        m_settingsLabel->fontMetrics().elidedText(settings, Qt::ElideMiddle, m_settingsLabel->width()));
    m_settingsLabel->setToolTip(settings);
    setAccessibleTexts(m_websiteLabel, m_websiteLabel->text(), spokenCaption(langText("lang_About_Contact")));
    setAccessibleTexts(m_okButton, spokenCaption(m_okButton->text()));
}

bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_websiteLabel && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true ends the key press here. Otherwise Enter would travel on to the dialog,
        // which answers it by pressing its default button, and the window would hide.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            openWebsite();
            return true;
        }
    }
    if (watched == m_websiteLabel && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The position is checked on release, so a press on the link that is dragged off it opens
        // nothing.
        if (mouse->button() == Qt::LeftButton && m_websiteLabel->rect().contains(mouse->position().toPoint())) {
            openWebsite();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AboutDialog::openWebsite()
{
    // The address opened is the text on show, so the language list's entry has to be a complete
    // address and not just a caption.
    m_services.getShell().openUrl(m_websiteLabel->text());
}
