#include "windows/LoginDialog.h"

#include "assets/untAssets.h"
#include "session/ProgramTexts.h"
#include "widgets/untAccess.h"
#include "widgets/untControls.h"
#include "widgets/untDraw.h"

#include <QLineEdit>
#include <QPushButton>

LoginDialog::LoginDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(KivoFont(FontTahoma, 11));
    setFixedSize(278, 181);

    img1 = new TKivoImage(this);
    img1->setGeometry(48, 24, 32, 32);
    img1->setPicture(AssetPixmap(QStringLiteral("user32"), QSize(32, 32)));
    img2 = new TKivoImage(this);
    img2->setGeometry(48, 70, 32, 32);
    img2->setPicture(AssetPixmap(QStringLiteral("key32"), QSize(32, 32)));

    edt_UsrName = new QLineEdit(QStringLiteral("admin"), this);
    edt_UsrName->setGeometry(96, 29, 121, 22);
    edt_UsrName->setMaxLength(MaxLength);
    edt_PSD = new QLineEdit(this);
    edt_PSD->setGeometry(96, 75, 121, 22);
    edt_PSD->setMaxLength(MaxLength);
    edt_PSD->setEchoMode(QLineEdit::Password);
    ShowPasswordStars(edt_PSD);

    btn_Yes = new QPushButton(this);
    btn_Yes->setGeometry(48, 130, 82, 28);
    btn_Yes->setDefault(true);
    btn_No = new QPushButton(this);
    btn_No->setGeometry(148, 130, 82, 28);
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
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::Retranslate()
{
    setWindowTitle(LangText(QStringLiteral("lang_Log_Title")));
    btn_Yes->setText(LangText(QStringLiteral("lang_Log_Yes")));
    btn_No->setText(LangText(QStringLiteral("lang_Log_Cancel")));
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
