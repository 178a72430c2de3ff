#include "webup/UpgradeDialog.h"

#include "session/ProgramTexts.h"
#include "platform/Dialogs.h"
#include "widgets/untAccess.h"
#include "widgets/untControls.h"
#include "webimage/untMakeFileList.h"
#include "windows/ButtonWidth.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

UpgradeDialog::UpgradeDialog(WebUpload &upload, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), FUpload(upload), FDialogs(dialogs)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFont(KivoFont(FontTahoma, 11));
    setFixedSize(382, 159);

    lbledt_IP = new TLabeledEdit(this, TLabeledEdit::lpLeft);
    lbledt_IP->setFixedSize(121, 21);
    lbledt_IP->setText(QStringLiteral("192.168.0.66"));
    lbledt_Path = new TLabeledEdit(this, TLabeledEdit::lpAbove);
    lbledt_Path->setFixedSize(169, 21);
    btn_path = new QPushButton(QStringLiteral("..."), this);
    btn_Up = new QPushButton(this);
    lbl_Info = NewLabel(this, QRect());
    lbl_Info->setWordWrap(true);
    lbl_Info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Two lines, so that a failure with its reason or a long image size is
    // read whole.
    lbl_Info->setFixedHeight(36);
    pb_WebUp = new QProgressBar(this);
    pb_WebUp->setFixedHeight(19);
    pb_WebUp->setRange(0, 100);
    pb_WebUp->setValue(0);
    pb_WebUp->setTextVisible(false);

    // The edits place their captions themselves (left of the address, above
    // the path); the layout keeps the captions' room where they put them.
    auto *address = new QHBoxLayout;
    address->setContentsMargins(0, 0, 167, 0);
    address->setSpacing(3);
    address->addStretch();
    address->addWidget(lbledt_IP->EditLabel(), 0, Qt::AlignVCenter);
    address->addWidget(lbledt_IP);
    auto *pathCaption = new QHBoxLayout;
    pathCaption->setContentsMargins(46, 0, 8, 0);
    pathCaption->addWidget(lbledt_Path->EditLabel());
    pathCaption->addStretch();
    auto *path = new QHBoxLayout;
    path->setContentsMargins(46, 0, 8, 0);
    path->setSpacing(6);
    path->addWidget(lbledt_Path, 0, Qt::AlignVCenter);
    path->addWidget(btn_path);
    path->addWidget(btn_Up);
    path->addStretch();
    // Up to the window's right edge.
    auto *info = new QHBoxLayout;
    info->setContentsMargins(46, 0, 8, 0);
    info->addWidget(lbl_Info);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 26, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(address);
    layout->addSpacing(13);
    layout->addLayout(pathCaption);
    layout->addSpacing(1);
    layout->addLayout(path);
    layout->addSpacing(4);
    layout->addLayout(info);
    layout->addStretch();
    layout->addSpacing(1);
    layout->addWidget(pb_WebUp);

    // Neither button may close the window as a default button would.
    btn_path->setAutoDefault(false);
    btn_Up->setAutoDefault(false);
    connect(btn_path, &QPushButton::clicked, this, &UpgradeDialog::btn_pathClick);
    connect(btn_Up, &QPushButton::clicked, this, &UpgradeDialog::btn_UpClick);
    // A transfer goes on when the window is closed; its reports still land here.
    connect(&FUpload, &WebUpload::reported, this, &UpgradeDialog::UploadEvent);
    connect(&FUpload, &WebUpload::progressChanged, pb_WebUp, &QProgressBar::setValue);
    connect(&FUpload, &WebUpload::transferringChanged, this,
            [this](bool transferring) { btn_Up->setEnabled(!transferring); });

    setObjectName(QStringLiteral("frm_WebUp"));
    lbledt_IP->setObjectName(QStringLiteral("lbledt_IP"));
    lbledt_Path->setObjectName(QStringLiteral("lbledt_Path"));
    btn_path->setObjectName(QStringLiteral("btn_path"));
    btn_Up->setObjectName(QStringLiteral("btn_Up"));
    lbl_Info->setObjectName(QStringLiteral("lbl_Info"));
    pb_WebUp->setObjectName(QStringLiteral("pb_WebUp"));
    Retranslate();
    // Placed before the first showing, as callers read the geometry.
    layout->activate();
}

UpgradeDialog::~UpgradeDialog() = default;

void UpgradeDialog::Retranslate()
{
    setWindowTitle(LangText(QStringLiteral("lang_UpWeb_Title")));
    lbledt_IP->SetLabelText(LangText(QStringLiteral("lang_UpWeb_RemoteIP")));
    lbledt_Path->SetLabelText(LangText(QStringLiteral("lang_UpWeb_SelectPath")));
    btn_Up->setText(LangText(QStringLiteral("lang_UpWeb_Upgrade")));
    FitButton(btn_path, QSize(34, 25));
    FitButton(btn_Up, QSize(75, 25));
    SetAccessibleTexts(lbledt_IP, SpokenCaption(lbledt_IP->EditLabel()->text()));
    SetAccessibleTexts(lbledt_Path, SpokenCaption(lbledt_Path->EditLabel()->text()));
    // The "..." button says what it is for.
    SetAccessibleTexts(btn_path, SpokenCaption(LangText(QStringLiteral("lang_UpWeb_SelectPath"))),
                       SpokenCaption(LangText(QStringLiteral("lang_Hint_SelectPath"))));
    SetAccessibleTexts(btn_Up, btn_Up->text());
    SetAccessibleTexts(pb_WebUp, windowTitle());
}

void UpgradeDialog::Info(const QString &Info)
{
    lbl_Info->setText(Info);
}

int UpgradeDialog::ShowFor(const std::optional<QString> &IP)
{
    if (IP)
        lbledt_IP->setText(*IP);
    return exec();
}

void UpgradeDialog::SetWebImage(const QByteArray &Image)
{
    FWebImage = Image;
    FWebImageSize = Image.size();
}

void UpgradeDialog::btn_pathClick()
{
    // The walk lets clicks through; a second build would interleave with it.
    if (FBuilding)
        return;
    const QString folder = FDialogs.SelectFolder(this, LangText(QStringLiteral("lang_Hint_SelectPath")),
                                                 lbledt_Path->text());
    if (folder.isEmpty()) {
        Info(LangText(QStringLiteral("lang_Hint_SelectPath")));
        return;
    }
    lbledt_Path->setText(folder);

    FBuilding = true;
    btn_path->setEnabled(false);
    QPointer<UpgradeDialog> self(this);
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
        FDialogs.Message(this, text);
    }
}

void UpgradeDialog::btn_UpClick()
{
    if (lbledt_Path->text().isEmpty()) {
        FDialogs.Message(this, LangText(QStringLiteral("lang_Hint_SelectPath")));
        return;
    }
    // The image ready now is the one sent, even if another folder is built
    // while it goes out.
    FUpload.start(lbledt_IP->text(), FWebImage);
}

namespace {

QString FailureText(const QString &reason)
{
    return LangText("lang_Hint_UpgradeFailed").arg(reason);
}

// A reason that says how many bytes of the image the device confirmed.
QString ProgressReason(const char *key, const WebUpload &upload)
{
    return LangText(key).arg(QString::number(upload.confirmedBytes()), QString::number(upload.imageSize()));
}

} // namespace

void UpgradeDialog::UploadEvent(WebUpload::Event event)
{
    switch (event) {
    case WebUpload::Event::Connecting:
        Info(LangText(QStringLiteral("lang_Hint_TCPConnecting")));
        break;
    case WebUpload::Event::Connected:
        Info(LangText(QStringLiteral("lang_Hint_TCPConnect")));
        break;
    case WebUpload::Event::ConnectFailed:
        Info(FailureText(LangText("lang_Hint_UpgradeNoLink")));
        break;
    case WebUpload::Event::LinkLost:
        Info(FailureText(ProgressReason("lang_Hint_UpgradeLinkLost", FUpload)));
        break;
    case WebUpload::Event::Completed:
        Info(LangText(QStringLiteral("lang_Hint_UpgradeComplete")));
        break;
    case WebUpload::Event::TimedOut:
        Info(FailureText(ProgressReason("lang_Hint_UpgradeNoReply", FUpload)));
        break;
    case WebUpload::Event::NoHost:
        Info(LangText(QStringLiteral("lang_Hint_UpWebNoHost")));
        break;
    case WebUpload::Event::Failed:
        break;
    }
}
