#include "webup/frmWebUp.h"

#include "lang/untLangForms.h"
#include "shell/untControls.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

Tfrm_WebUp *frm_WebUp = nullptr;

Tfrm_WebUp::Tfrm_WebUp(QWidget *parent) : QDialog(parent)
{
    frm_WebUp = this;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFont(KivoFont(FontTahoma, 11));
    setFixedSize(382, 159);

    lbledt_IP = new TLabeledEdit(this, TLabeledEdit::lpLeft);
    lbledt_IP->setGeometry(94, 26, 121, 21);
    lbledt_IP->setText(QStringLiteral("192.168.0.66"));
    lbledt_Path = new TLabeledEdit(this, TLabeledEdit::lpAbove);
    lbledt_Path->setGeometry(46, 76, 169, 21);
    btn_path = new QPushButton(QStringLiteral("..."), this);
    btn_path->setGeometry(221, 74, 34, 25);
    btn_Up = new QPushButton(this);
    btn_Up->setGeometry(261, 74, 75, 25);
    lbl_Info = NewLabel(this, QRect(46, 105, 290, 15));
    pb_WebUp = new QProgressBar(this);
    pb_WebUp->setGeometry(0, 159 - 19, 382, 19);
    pb_WebUp->setRange(0, 100);
    pb_WebUp->setValue(0);
    pb_WebUp->setTextVisible(false);

    SetWebUpLang(*this);
}

Tfrm_WebUp::~Tfrm_WebUp()
{
    if (frm_WebUp == this)
        frm_WebUp = nullptr;
}

void Tfrm_WebUp::Info(const QString &Info)
{
    lbl_Info->setText(Info);
}
