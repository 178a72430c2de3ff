#pragma once
// The web page upgrade window: target address, folder of the pages, the
// upgrade button, a status line and the transfer progress. The path button
// packs the folder into the ready image; the transfer runs over the main
// window's client socket, driven by the device's replies.

#include <QByteArray>
#include <QDialog>
#include <QString>

class Dialogs;
class QLabel;
class QProgressBar;
class QPushButton;
class TLabeledEdit;

class Tfrm_WebUp : public QDialog
{
    Q_OBJECT
public:
    // Data bytes of a full transfer block.
    static constexpr int WebUpBlockSize = 512;

    explicit Tfrm_WebUp(QWidget *parent = nullptr);
    ~Tfrm_WebUp() override;

    TLabeledEdit *lbledt_IP = nullptr;
    TLabeledEdit *lbledt_Path = nullptr;
    QPushButton *btn_path = nullptr;
    QPushButton *btn_Up = nullptr;
    QLabel *lbl_Info = nullptr;
    QProgressBar *pb_WebUp = nullptr;

    // Status line of the window.
    void Info(const QString &Info);

    // Shows the window modally for the device at IP; an empty IP keeps the
    // address last shown or typed.
    int ShowFor(const QString &IP);

    // The ready image: empty until a build succeeded; a failed build keeps
    // the one before.
    QByteArray WebImage() const { return FWebImage; }
    qint64 WebImageSize() const { return FWebImageSize; }
    void SetWebImage(const QByteArray &Image);
    // A build is running (its folder walk lets events through).
    bool Building() const { return FBuilding; }

    // Sends block Num of the image or, past its end, finishes the upgrade.
    // Called on the device's ready frame with 0 and on the acknowledgement
    // of block N with N + 1.
    void SendWebUpData(quint16 Num);

public slots:
    void btn_pathClick();
    void btn_UpClick();

private:
    // The upgrade ends without a status text.
    void WebUpFailed();
    Dialogs *GetDialogs() const;

    QByteArray FWebImage;
    qint64 FWebImageSize = 0;
    // The image of the running transfer, taken when it starts, so a build
    // during the transfer cannot mix two images on the device.
    QByteArray FUpImage;
    bool FBuilding = false;
};

extern Tfrm_WebUp *frm_WebUp;
