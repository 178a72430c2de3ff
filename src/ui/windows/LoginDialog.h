#pragma once
// Asks for a device's user name and password. The last answer stays with
// the dialog for the caller to read after it closed.

#include <QDialog>
#include <QString>

#include <optional>

struct TLoginAnswer
{
    QString UserName;
    QString Password;
};

class QLineEdit;
class QPushButton;
class TKivoImage;

class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    // A device's user name and password fields are six characters wide.
    static constexpr int MaxLength = 6;

    explicit LoginDialog(QWidget *parent = nullptr);
    ~LoginDialog() override;

    TKivoImage *img1 = nullptr;
    TKivoImage *img2 = nullptr;
    QLineEdit *edt_UsrName = nullptr;
    QLineEdit *edt_PSD = nullptr;
    QPushButton *btn_Yes = nullptr;
    QPushButton *btn_No = nullptr;

    // Window texts from the language list.
    void Retranslate();

    // Shows the dialog modally; the typed credentials, or nothing when it
    // was not confirmed.
    std::optional<TLoginAnswer> Ask();
    // The last closing was OK; the credentials of the last OK.
    bool LastOK() const { return FOK; }
    TLoginAnswer LastAnswer() const { return FAnswer; }

public slots:
    void btn_YesClick();
    void btn_NoClick();
    // Every way of closing but OK counts as cancel.
    void done(int result) override;

private:
    bool FOK = false;
    TLoginAnswer FAnswer;
};
