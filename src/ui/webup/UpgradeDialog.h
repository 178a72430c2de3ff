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

class Dialogs;
class QLabel;
class QProgressBar;
class QPushButton;
class TLabeledEdit;

class UpgradeDialog : public QDialog
{
    Q_OBJECT
public:
    UpgradeDialog(WebUpload &upload, Dialogs &dialogs, QWidget *parent = nullptr);
    ~UpgradeDialog() override;

    TLabeledEdit *lbledt_IP = nullptr;
    TLabeledEdit *lbledt_Path = nullptr;
    QPushButton *btn_path = nullptr;
    QPushButton *btn_Up = nullptr;
    QLabel *lbl_Info = nullptr;
    QProgressBar *pb_WebUp = nullptr;

    // Window texts from the language list.
    void Retranslate();

    // Status line of the window.
    void Info(const QString &Info);

    // Shows the window modally for the device at IP, an empty address
    // included; without one it keeps the address last shown or typed.
    int ShowFor(const std::optional<QString> &IP);

    // The ready image: empty until a build succeeded; a failed build keeps
    // the one before.
    QByteArray WebImage() const { return FWebImage; }
    qint64 WebImageSize() const { return FWebImageSize; }
    void SetWebImage(const QByteArray &Image);
    // A build is running (its folder walk lets events through).
    bool Building() const { return FBuilding; }

public slots:
    void btn_pathClick();
    void btn_UpClick();

private:
    void UploadEvent(WebUpload::Event event);

    WebUpload &FUpload;
    Dialogs &FDialogs;
    QByteArray FWebImage;
    qint64 FWebImageSize = 0;
    bool FBuilding = false;
};

