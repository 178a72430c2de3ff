/*
 * Builds a small modal form with a user name and a password, and hands the typed texts to the
 * caller. OK runs acceptCredentials, which stores the answer and then closes; the other ways out
 * reach done() with a result that is not Accepted. ask() reads m_ok and m_answer after the
 * closing, so these two must be settled before exec() returns.
 */
#include "windows/LoginDialog.h"

#include "assets/Assets.h"
#include "session/ProgramTexts.h"
#include "widgets/Accessibility.h"
#include "widgets/Controls.h"
#include "widgets/CanvasWidget.h"
#include "windows/ButtonWidth.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoginDialog::LoginDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(uiFont(FontTahoma, 11));
    setFixedSize(278, 181);

    m_userPicture = new CanvasWidget(this);
    m_userPicture->setFixedSize(32, 32);
    m_userPicture->setPicture(assetPixmap(QStringLiteral("user32"), QSize(32, 32)));
    m_passwordPicture = new CanvasWidget(this);
    m_passwordPicture->setFixedSize(32, 32);
    m_passwordPicture->setPicture(assetPixmap(QStringLiteral("key32"), QSize(32, 32)));

    m_userNameEdit = new QLineEdit(QStringLiteral("admin"), this);
    m_userNameEdit->setFixedSize(121, 22);
    // Longer typed or pasted text is cut at six characters; the preset "admin" has five and fits.
    m_userNameEdit->setMaxLength(MaxLength);
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setFixedSize(121, 22);
    m_passwordEdit->setMaxLength(MaxLength);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    showPasswordStars(m_passwordEdit);

    m_okButton = new QPushButton(this);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(this);

    // Each field beside its picture, centred on it; the buttons below.
    auto *fields = new QGridLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setHorizontalSpacing(16);
    fields->setVerticalSpacing(14);
    fields->addWidget(m_userPicture, 0, 0);
    fields->addWidget(m_userNameEdit, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    fields->addWidget(m_passwordPicture, 1, 0);
    fields->addWidget(m_passwordEdit, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(18);
    // Two buttons of 82 pixels and the gap of 18 take 182 of the 222 pixels between the margins
    // (278 - 48 - 8), which leaves 40 for wider texts.
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    // Room on the right for a longer button text.
    layout->setContentsMargins(48, 24, 8, 0);
    layout->setSpacing(0);
    layout->addLayout(fields);
    layout->addSpacing(28);
    layout->addLayout(buttons);
    layout->addStretch();

    setObjectName(QStringLiteral("frm_Log"));
    m_userPicture->setObjectName(QStringLiteral("img1"));
    m_passwordPicture->setObjectName(QStringLiteral("img2"));
    m_userNameEdit->setObjectName(QStringLiteral("edt_UsrName"));
    m_passwordEdit->setObjectName(QStringLiteral("edt_PSD"));
    m_okButton->setObjectName(QStringLiteral("btn_Yes"));
    m_cancelButton->setObjectName(QStringLiteral("btn_No"));
    setTabOrder(m_userNameEdit, m_passwordEdit);
    setTabOrder(m_passwordEdit, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    connect(m_okButton, &QPushButton::clicked, this, &LoginDialog::acceptCredentials);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The texts and button sizes have to be in place before the layout is activated, or the
    // geometry would be worked out for empty buttons.
    retranslate();
    // Placed before the first showing, as callers read the geometry.
    layout->activate();
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::retranslate()
{
    setWindowTitle(langText(QStringLiteral("lang_Log_Title")));
    m_okButton->setText(langText(QStringLiteral("lang_Log_Yes")));
    m_cancelButton->setText(langText(QStringLiteral("lang_Log_Cancel")));
    fitButton(m_okButton, QSize(82, 28));
    fitButton(m_cancelButton, QSize(82, 28));
    // The two fields have pictures, not captions: the main window's field
    // captions name them.
    setAccessibleTexts(m_userNameEdit, spokenCaption(langText(QStringLiteral("lang_Lbl_UserName"))), windowTitle());
    setAccessibleTexts(m_passwordEdit, spokenCaption(langText(QStringLiteral("lang_Lbl_Password"))), windowTitle());
    setAccessibleTexts(m_okButton, m_okButton->text());
    setAccessibleTexts(m_cancelButton, m_cancelButton->text());
}

// exec() runs its own event loop until done() ends it. The result comes from m_ok and not from
// exec()'s return value, so ask() and lastOk() cannot disagree.
std::optional<LoginAnswer> LoginDialog::ask()
{
    exec();
    return m_ok ? std::optional<LoginAnswer>(m_answer) : std::nullopt;
}

// m_ok and m_answer are set before accept(), because accept() calls done(Accepted), which ends the
// loop in ask() and leaves m_ok as it is.
void LoginDialog::acceptCredentials()
{
    m_ok = true;
    m_answer = {m_userNameEdit->text(), m_passwordEdit->text()};
    accept();
}

void LoginDialog::done(int result)
{
    // accept(), reject(), Esc and the close box meet here. A cancel clears the flag but not
    // m_answer, so lastAnswer() still gives the credentials of an earlier OK.
    if (result != QDialog::Accepted)
        m_ok = false;
    QDialog::done(result);
}
