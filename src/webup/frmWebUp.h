#pragma once
// The web page upgrade window: target address, folder of the pages, the
// upgrade button, a status line and the transfer progress.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class TLabeledEdit;

class Tfrm_WebUp : public QDialog
{
    Q_OBJECT
public:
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
};

extern Tfrm_WebUp *frm_WebUp;
