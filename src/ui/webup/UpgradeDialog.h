#pragma once
// The web page upgrade window: target address, folder of the pages, the
// upgrade button, a status line and the transfer progress. The path button
// packs the folder into the ready image; the upgrade button hands it to the
// engine's WebUpload, whose reports this window shows.

#include "WebUpload.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <optional>

class ProgramSession;
class Dialogs;
class QLabel;
class QProgressBar;
class QPushButton;
class LabeledEdit;

class UpgradeDialog : public QDialog
{
    Q_OBJECT
public:
    UpgradeDialog(const ProgramSession &session, WebUpload &upload, Dialogs &dialogs, QWidget *parent = nullptr);
    ~UpgradeDialog() override;

    // Window texts from the language list.
    void retranslate();

    // Status line of the window.
    void info(const QString &info);

    // Shows the window modally for the device at IP, an empty address
    // included; without one it keeps the address last shown or typed.
    int showFor(const std::optional<QString> &ip);

    // The ready image: empty until a build succeeded; a failed build keeps
    // the one before.
    QByteArray webImage() const { return m_webImage; }
    qint64 webImageSize() const { return m_webImageSize; }
    void setWebImage(const QByteArray &image);
    // A build is running (its folder walk lets events through).
    bool building() const { return m_building; }

public slots:
    // Asks for the pages' folder and packs it into the ready image.
    void chooseWebFolder();
    // Sends the ready image to the address typed.
    void startUpload();

private:
    void uploadEvent(WebUpload::Event event);

    LabeledEdit *m_addressEdit = nullptr;
    LabeledEdit *m_folderEdit = nullptr;
    QPushButton *m_folderButton = nullptr;
    QPushButton *m_uploadButton = nullptr;
    QLabel *m_infoLabel = nullptr;
    QProgressBar *m_progressBar = nullptr;

    const ProgramSession &m_session;
    WebUpload &m_upload;
    Dialogs &m_dialogs;
    QByteArray m_webImage;
    qint64 m_webImageSize = 0;
    bool m_building = false;
};

