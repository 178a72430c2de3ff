#pragma once
// Asks for a device's user name and password. The results stay in LogOK,
// LogUsrName and LogPassword for the caller to read after the dialog closed.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class TKivoImage;

class Tfrm_Log : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaxLength = 5;

    explicit Tfrm_Log(QWidget *parent = nullptr);
    ~Tfrm_Log() override;

    TKivoImage *img1 = nullptr;
    TKivoImage *img2 = nullptr;
    QLineEdit *edt_UsrName = nullptr;
    QLineEdit *edt_PSD = nullptr;
    QPushButton *btn_Yes = nullptr;
    QPushButton *btn_No = nullptr;

public slots:
    void btn_YesClick();
    void btn_NoClick();
    // Every way of closing but OK counts as cancel.
    void done(int result) override;
};

extern Tfrm_Log *frm_Log;
extern bool LogOK;
extern QString LogUsrName;
extern QString LogPassword;
