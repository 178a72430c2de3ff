/*
 * Builds the packed web image from a chosen folder and hands it block by block to a device.
 * btn_pathClick fills FWebImage through MakeWebImage; btn_UpClick copies it to FUpImage and calls
 * WebUpConnectPro. From then on SendWebUpData does the work, one call per block number, until a
 * number past the end finishes the upgrade or WebUpFailed drops it. The transfer leans on state
 * outside the window: WebUpMode and the time-out timer of frm_Main, so without a main window
 * nothing is sent.
 */
#include "webup/frmWebUp.h"

#include "lang/untLang.h"
#include "lang/untLangForms.h"
#include "logic/untIOTFrmPro.h"
#include "net/Dialogs.h"
#include "shell/frmMain.h"
#include "shell/untControls.h"
#include "webup/untMakeFileList.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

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
    // The bar fills the bottom edge of the fixed window: 159 - 19 puts its top at 140.
    pb_WebUp->setGeometry(0, 159 - 19, 382, 19);
    pb_WebUp->setRange(0, 100);
    pb_WebUp->setValue(0);
    pb_WebUp->setTextVisible(false);

    // Neither button may close the window as a default button would.
    btn_path->setAutoDefault(false);
    btn_Up->setAutoDefault(false);
    connect(btn_path, &QPushButton::clicked, this, &Tfrm_WebUp::btn_pathClick);
    connect(btn_Up, &QPushButton::clicked, this, &Tfrm_WebUp::btn_UpClick);

    SetWebUpLang(*this);
}

Tfrm_WebUp::~Tfrm_WebUp()
{
    // A window made later has taken the global over, and destroying the older one must not clear
    // it.
    if (frm_WebUp == this)
        frm_WebUp = nullptr;
}

void Tfrm_WebUp::Info(const QString &Info)
{
    lbl_Info->setText(Info);
}

int Tfrm_WebUp::ShowFor(const QString &IP)
{
    if (!IP.isEmpty())
        lbledt_IP->setText(IP);
    return exec();
}

void Tfrm_WebUp::SetWebImage(const QByteArray &Image)
{
    FWebImage = Image;
    FWebImageSize = Image.size();
}

// Null while there is no main window, so callers test the result before use.
Dialogs *Tfrm_WebUp::GetDialogs() const
{
    return frm_Main ? &frm_Main->GetServices().GetDialogs() : nullptr;
}

void Tfrm_WebUp::btn_pathClick()
{
    // The walk lets clicks through; a second build would interleave with it.
    if (FBuilding)
        return;
    Dialogs *dialogs = GetDialogs();
    if (!dialogs)
        return;
    const QString folder = dialogs->SelectFolder(this, LangText(QStringLiteral("lang_Hint_SelectPath")),
                                                 lbledt_Path->text());
    if (folder.isEmpty()) {
        Info(LangText(QStringLiteral("lang_Hint_SelectPath")));
        return;
    }
    lbledt_Path->setText(folder);

    FBuilding = true;
    btn_path->setEnabled(false);
    QPointer<Tfrm_WebUp> self(this);
    // Runs on every way out, exceptions included. The events let through during the walk may
    // destroy the window, hence the test of self before a member is touched.
    const auto done = qScopeGuard([&] {
        if (self) {
            FBuilding = false;
            btn_path->setEnabled(true);
        }
    });

    Info(LangText(QStringLiteral("lang_Hint_SearchingFile")));
    const TWebImageResult result = MakeWebImage(folder, [&](const QString &StatusKey) {
        if (!self)
            return;
        Info(LangText(StatusKey));
        // Keeps the window painting during a long walk.
        QCoreApplication::processEvents();
    });
    // The window went away during the walk: the result is dropped, and even Info() would touch a
    // dead label.
    if (!self)
        return;

    if (result.Ok()) {
        SetWebImage(result.WebImage);
        Info(LangText(result.StatusKey) + QString::number(FWebImageSize));
    } else if (!result.StatusKey.isEmpty()) {
        Info(LangText(result.StatusKey));
    } else {
        const QString text = WebImageFailureText(result, LangList && LangList->LangBool);
        Info(text);
        dialogs->Message(this, text);
    }
}

void Tfrm_WebUp::btn_UpClick()
{
    if (lbledt_Path->text().isEmpty()) {
        if (Dialogs *dialogs = GetDialogs())
            dialogs->Message(this, LangText(QStringLiteral("lang_Hint_SelectPath")));
        return;
    }
    // Taken here and again at block 0, so an image built between this click and the device's ready
    // frame is the one sent.
    FUpImage = FWebImage;
    WebUpConnectPro(lbledt_IP->text());
}

void Tfrm_WebUp::WebUpFailed()
{
    FUpImage.clear();
    pb_WebUp->setValue(0);
    WebUpMode = false;
    btn_Up->setEnabled(true);
    if (frm_Main)
        frm_Main->tmr_TCP_TimeOut->stop();
}

void Tfrm_WebUp::SendWebUpData(quint16 Num)
{
    // The device is ready for block 0: a new transfer of the image ready now.
    if (Num == 0)
        FUpImage = FWebImage;
    const qint64 size = FUpImage.size();
    // Without an image nothing is sent, and an acknowledgement that arrives
    // anyway must not end as a completed upgrade.
    if (size == 0 || !frm_Main) {
        WebUpFailed();
        return;
    }
    const qint64 offset = qint64(WebUpBlockSize) * Num;
    // Strictly less, so that an offset equal to the size still sends the empty last block. With
    // 1000 bytes, blocks 0 and 1 carry 512 and 488, and Num 2 (offset 1024) finishes. With 1024
    // bytes, Num 2 sends no data and Num 3 finishes.
    if (size < offset) {
        FUpImage.clear();
        pb_WebUp->setValue(0);
        WebUpMode = false;
        btn_Up->setEnabled(true);
        Info(LangText(QStringLiteral("lang_Hint_UpgradeComplete")));
        return;
    }
    try {
        // A size that is a multiple of the block size ends with a block
        // without data, so the device knows the previous one was the last.
        const qint64 length = offset == size ? 0 : qMin<qint64>(WebUpBlockSize, size - offset);
        // Counts the block about to go out: of 1000 bytes, block 0 shows 51 and block 1 shows 100.
        pb_WebUp->setValue(int(100 * (offset + length) / size));
        QByteArray block;
        block.reserve(4 + length);
        block.append(char(0x00));
        block.append(char(0x03));
        // The block number goes high byte first: 258 becomes 01 02.
        block.append(char((Num >> 8) & 0xFF));
        block.append(char(Num & 0xFF));
        block.append(FUpImage.constData() + offset, length);
        // Comes before the send; when that throws, WebUpFailed() stops the timer again.
        EnableTimer(frm_Main->tmr_TCP_TimeOut);
        TCPSendBuf(block);
    } catch (...) {
        WebUpFailed();
    }
}
