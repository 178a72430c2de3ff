#include "windows/LoginDialog.h"

#include "assets/untAssets.h"
#include "session/ProgramTexts.h"
#include "widgets/untAccess.h"
#include "widgets/untControls.h"
#include "widgets/untDraw.h"
#include "windows/ButtonWidth.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoginDialog::LoginDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(KivoFont(FontTahoma, 11));
    setFixedSize(278, 181);

    img1 = new TKivoImage(this);
    img1->setFixedSize(32, 32);
    img1->setPicture(AssetPixmap(QStringLiteral("user32"), QSize(32, 32)));
    img2 = new TKivoImage(this);
    img2->setFixedSize(32, 32);
    img2->setPicture(AssetPixmap(QStringLiteral("key32"), QSize(32, 32)));

    edt_UsrName = new QLineEdit(QStringLiteral("admin"), this);
    edt_UsrName->setFixedSize(121, 22);
    edt_UsrName->setMaxLength(MaxLength);
    edt_PSD = new QLineEdit(this);
    edt_PSD->setFixedSize(121, 22);
    edt_PSD->setMaxLength(MaxLength);
    edt_PSD->setEchoMode(QLineEdit::Password);
    ShowPasswordStars(edt_PSD);

    btn_Yes = new QPushButton(this);
    btn_Yes->setDefault(true);
    btn_No = new QPushButton(this);

    // Each field beside its picture, centred on it; the buttons below.
    auto *fields = new QGridLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setHorizontalSpacing(16);
    fields->setVerticalSpacing(14);
    fields->addWidget(img1, 0, 0);
    fields->addWidget(edt_UsrName, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    fields->addWidget(img2, 1, 0);
    fields->addWidget(edt_PSD, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(18);
    buttons->addWidget(btn_Yes);
    buttons->addWidget(btn_No);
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
    img1->setObjectName(QStringLiteral("img1"));
    img2->setObjectName(QStringLiteral("img2"));
    edt_UsrName->setObjectName(QStringLiteral("edt_UsrName"));
    edt_PSD->setObjectName(QStringLiteral("edt_PSD"));
    btn_Yes->setObjectName(QStringLiteral("btn_Yes"));
    btn_No->setObjectName(QStringLiteral("btn_No"));
    setTabOrder(edt_UsrName, edt_PSD);
    setTabOrder(edt_PSD, btn_Yes);
    setTabOrder(btn_Yes, btn_No);
    connect(btn_Yes, &QPushButton::clicked, this, &LoginDialog::btn_YesClick);
    connect(btn_No, &QPushButton::clicked, this, &LoginDialog::btn_NoClick);

    Retranslate();
    // Placed before the first showing, as callers read the geometry.
    layout->activate();
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::Retranslate()
{
    setWindowTitle(LangText(QStringLiteral("lang_Log_Title")));
    btn_Yes->setText(LangText(QStringLiteral("lang_Log_Yes")));
    btn_No->setText(LangText(QStringLiteral("lang_Log_Cancel")));
    FitButton(btn_Yes, QSize(82, 28));
    FitButton(btn_No, QSize(82, 28));
    // The two fields have pictures, not captions: the main window's field
    // captions name them.
    SetAccessibleTexts(edt_UsrName, SpokenCaption(LangText(QStringLiteral("lang_Lbl_UserName"))), windowTitle());
    SetAccessibleTexts(edt_PSD, SpokenCaption(LangText(QStringLiteral("lang_Lbl_Password"))), windowTitle());
    SetAccessibleTexts(btn_Yes, btn_Yes->text());
    SetAccessibleTexts(btn_No, btn_No->text());
}

std::optional<TLoginAnswer> LoginDialog::Ask()
{
    exec();
    return FOK ? std::optional<TLoginAnswer>(FAnswer) : std::nullopt;
}

void LoginDialog::btn_YesClick()
{
    FOK = true;
    FAnswer = {edt_UsrName->text(), edt_PSD->text()};
    accept();
}

void LoginDialog::btn_NoClick()
{
    reject();
}

void LoginDialog::done(int result)
{
    if (result != QDialog::Accepted)
        FOK = false;
    QDialog::done(result);
}
