/*
 * Lets the user pick a folder, packs it into an image held in memory and passes that image to the
 * WebUpload engine. Building and sending are separate steps joined by m_webImage: chooseWebFolder
 * fills it, startUpload hands it on. The build runs on the GUI thread and processes events in
 * between, so its code has to allow for clicks, and even the dialog's deletion, while it works.
 * The engine answers by signals, which drive the status line, the progress bar and the upgrade
 * button.
 */
#include "webup/UpgradeDialog.h"

#include "lang/StatusTexts.h"
#include "session/ProgramSession.h"
#include "session/ProgramTexts.h"
#include "platform/Dialogs.h"
#include "widgets/Accessibility.h"
#include "widgets/Controls.h"
#include "widgets/LabeledEdit.h"
#include "webimage/WebImage.h"
#include "windows/ButtonWidth.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

// Session, upload engine and dialogs are kept as references, so all three must outlive this
// window.
UpgradeDialog::UpgradeDialog(const ProgramSession &session, WebUpload &upload, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), m_session(session), m_upload(upload), m_dialogs(dialogs)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFont(uiFont(FontTahoma, 11));
    setFixedSize(382, 159);

    m_addressEdit = new LabeledEdit(this, LabeledEdit::LabelPosition::Left);
    m_addressEdit->setFixedSize(121, 21);
    m_addressEdit->setText(QStringLiteral("192.168.0.66"));
    m_folderEdit = new LabeledEdit(this, LabeledEdit::LabelPosition::Above);
    m_folderEdit->setFixedSize(169, 21);
    m_folderButton = new QPushButton(QStringLiteral("..."), this);
    m_uploadButton = new QPushButton(this);
    m_infoLabel = newLabel(this, QRect());
    m_infoLabel->setWordWrap(true);
    m_infoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Two lines, so that a failure with its reason or a long image size is
    // read whole.
    m_infoLabel->setFixedHeight(36);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setFixedHeight(19);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);

    // The edits place their captions themselves (left of the address, above
    // the path); the layout keeps the captions' room where they put them.
    auto *address = new QHBoxLayout;
    // The stretch pushes the row to the right, up to this margin: the edit ends at 382 - 167 =
    // 215. The path edit below ends there too, at 46 + 169 = 215, so the margins and widths have
    // to change together.
    address->setContentsMargins(0, 0, 167, 0);
    address->setSpacing(3);
    address->addStretch();
    address->addWidget(m_addressEdit->editLabel(), 0, Qt::AlignVCenter);
    address->addWidget(m_addressEdit);
    auto *pathCaption = new QHBoxLayout;
    pathCaption->setContentsMargins(46, 0, 8, 0);
    pathCaption->addWidget(m_folderEdit->editLabel());
    pathCaption->addStretch();
    auto *path = new QHBoxLayout;
    path->setContentsMargins(46, 0, 8, 0);
    path->setSpacing(6);
    path->addWidget(m_folderEdit, 0, Qt::AlignVCenter);
    path->addWidget(m_folderButton);
    path->addWidget(m_uploadButton);
    path->addStretch();
    // Up to the window's right edge.
    auto *info = new QHBoxLayout;
    info->setContentsMargins(46, 0, 8, 0);
    info->addWidget(m_infoLabel);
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
    // Takes up the height left over, which keeps the progress bar at the bottom edge.
    layout->addStretch();
    layout->addSpacing(1);
    layout->addWidget(m_progressBar);

    // Neither button may close the window as a default button would.
    m_folderButton->setAutoDefault(false);
    m_uploadButton->setAutoDefault(false);
    connect(m_folderButton, &QPushButton::clicked, this, &UpgradeDialog::chooseWebFolder);
    connect(m_uploadButton, &QPushButton::clicked, this, &UpgradeDialog::startUpload);
    // A transfer goes on when the window is closed; its reports still land here.
    connect(&m_upload, &WebUpload::reported, this, &UpgradeDialog::uploadEvent);
    connect(&m_upload, &WebUpload::progressChanged, m_progressBar, &QProgressBar::setValue);
    connect(&m_upload, &WebUpload::transferringChanged, this,
            [this](bool transferring) { m_uploadButton->setEnabled(!transferring); });

    setObjectName(QStringLiteral("frm_WebUp"));
    m_addressEdit->setObjectName(QStringLiteral("lbledt_IP"));
    m_folderEdit->setObjectName(QStringLiteral("lbledt_Path"));
    m_folderButton->setObjectName(QStringLiteral("btn_path"));
    m_uploadButton->setObjectName(QStringLiteral("btn_Up"));
    m_infoLabel->setObjectName(QStringLiteral("lbl_Info"));
    m_progressBar->setObjectName(QStringLiteral("pb_WebUp"));
    // Runs after the widgets and layouts exist, because it sets captions and button sizes that the
    // layout pass below needs.
    retranslate();
    // Placed before the first showing, as callers read the geometry.
    layout->activate();
}

UpgradeDialog::~UpgradeDialog() = default;

void UpgradeDialog::retranslate()
{
    setWindowTitle(langText(QStringLiteral("lang_UpWeb_Title")));
    m_addressEdit->setLabelText(langText(QStringLiteral("lang_UpWeb_RemoteIP")));
    m_folderEdit->setLabelText(langText(QStringLiteral("lang_UpWeb_SelectPath")));
    m_uploadButton->setText(langText(QStringLiteral("lang_UpWeb_Upgrade")));
    // Fitted after the captions are set, so that the buttons are measured with the text of the
    // current language.
    fitButton(m_folderButton, QSize(34, 25));
    fitButton(m_uploadButton, QSize(75, 25));
    // The spoken names are read back from the captions, so they have to follow the setLabelText
    // calls above.
    setAccessibleTexts(m_addressEdit, spokenCaption(m_addressEdit->editLabel()->text()));
    setAccessibleTexts(m_folderEdit, spokenCaption(m_folderEdit->editLabel()->text()));
    // The "..." button says what it is for.
    setAccessibleTexts(m_folderButton, spokenCaption(langText(QStringLiteral("lang_UpWeb_SelectPath"))),
                       spokenCaption(langText(QStringLiteral("lang_Hint_SelectPath"))));
    setAccessibleTexts(m_uploadButton, m_uploadButton->text());
    // The bar has no caption of its own and borrows the window title set at the top of this
    // method.
    setAccessibleTexts(m_progressBar, windowTitle());
}

void UpgradeDialog::info(const QString &info)
{
    m_infoLabel->setText(info);
}

int UpgradeDialog::showFor(const std::optional<QString> &ip)
{
    if (ip)
        m_addressEdit->setText(*ip);
    // exec() runs its own event loop and returns when the window is closed; transfer reports
    // arrive meanwhile.
    return exec();
}

void UpgradeDialog::setWebImage(const QByteArray &image)
{
    // Image and size change together here; anything else that replaces the image should come
    // through this method to keep the two in step.
    m_webImage = image;
    m_webImageSize = image.size();
}

void UpgradeDialog::chooseWebFolder()
{
    // The walk lets clicks through; a second build would interleave with it.
    if (m_building)
        return;
    // The dialog is given the folder chosen last. An empty answer leaves the path and the ready
    // image as they were and puts a hint in the status line.
    const QString folder = m_dialogs.selectFolder(this, langText(QStringLiteral("lang_Hint_SelectPath")),
                                                 m_folderEdit->text());
    if (folder.isEmpty()) {
        info(langText(QStringLiteral("lang_Hint_SelectPath")));
        return;
    }
    m_folderEdit->setText(folder);

    m_building = true;
    m_folderButton->setEnabled(false);
    // Events processed during the walk can destroy this dialog; the QPointer then becomes null and
    // is what the code below asks before it touches a member.
    QPointer<UpgradeDialog> self(this);
    // Ends the building state on each way out of the method. The guard is declared after self, so
    // it runs while self still exists, and it leaves the members alone if the dialog is gone.
    const auto done = qScopeGuard([&] {
        if (self) {
            m_building = false;
            m_folderButton->setEnabled(true);
        }
    });

    // Shown before the walk begins, so that the line already says what is going on before the
    // first callback.
    info(langText(statusTextKey(WebImagePhase::Walking)));
    // The callback cannot stop the walk. Once the dialog is gone it merely returns, and
    // makeWebImage runs on to its end.
    const WebImageResult result = makeWebImage(folder, [&](WebImagePhase phase) {
        if (!self)
            return;
        info(langText(statusTextKey(phase)));
        // Keeps the window painting during a long walk.
        QCoreApplication::processEvents();
    });
    // The last processEvents() may have deleted the dialog, so this must stay ahead of any use of
    // m_session, m_dialogs or the labels.
    if (!self)
        return;

    // Three outcomes follow. Success stores the image and shows its text with the size in bytes
    // appended; a status with a fixed text shows that text; a status whose key is empty gets a
    // composed failure text, shown in the line and in a message as well.
    const char *statusKey = statusTextKey(result.status);
    if (result.ok()) {
        setWebImage(result.webImage);
        info(langText(statusKey) + QString::number(m_webImageSize));
    } else if (*statusKey) {
        info(langText(statusKey));
    } else {
        const QString text = webImageFailureText(result, m_session.chinese());
        info(text);
        m_dialogs.message(this, text);
    }
}

void UpgradeDialog::startUpload()
{
    // Tests the path field, not the image.
    if (m_folderEdit->text().isEmpty()) {
        m_dialogs.message(this, langText(QStringLiteral("lang_Hint_SelectPath")));
        return;
    }
    // The image ready now is the one sent, even if another folder is built
    // while it goes out.
    m_upload.start(m_addressEdit->text(), m_webImage);
}

namespace {

QString failureText(const QString &reason)
{
    return langText("lang_Hint_UpgradeFailed").arg(reason);
}

// A reason that says how many bytes of the image the device confirmed.
QString progressReason(const char *key, const WebUpload &upload)
{
    // Both numbers go into one arg() call, which fills the two places in a single pass: 4096
    // confirmed of 20480 gives those two figures in that order. They are read from the engine at
    // the time of the report.
    return langText(key).arg(QString::number(upload.confirmedBytes()), QString::number(upload.imageSize()));
}

} // namespace

// Turns an engine report into the status line. A failed connection, a lost link and a timeout are
// put as the reason inside the common "upgrade failed" sentence, the last two with the byte
// counts; the others have a text of their own.
void UpgradeDialog::uploadEvent(WebUpload::Event event)
{
    switch (event) {
    case WebUpload::Event::Connecting:
        info(langText(QStringLiteral("lang_Hint_TCPConnecting")));
        break;
    case WebUpload::Event::Connected:
        info(langText(QStringLiteral("lang_Hint_TCPConnect")));
        break;
    case WebUpload::Event::ConnectFailed:
        info(failureText(langText("lang_Hint_UpgradeNoLink")));
        break;
    case WebUpload::Event::LinkLost:
        info(failureText(progressReason("lang_Hint_UpgradeLinkLost", m_upload)));
        break;
    case WebUpload::Event::Completed:
        info(langText(QStringLiteral("lang_Hint_UpgradeComplete")));
        break;
    case WebUpload::Event::TimedOut:
        info(failureText(progressReason("lang_Hint_UpgradeNoReply", m_upload)));
        break;
    case WebUpload::Event::NoHost:
        info(langText(QStringLiteral("lang_Hint_UpWebNoHost")));
        break;
    // Leaves the status line as it stands.
    case WebUpload::Event::Failed:
        break;
    }
}
