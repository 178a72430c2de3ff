#pragma once
// Asks for a device's user name and password. The last answer stays with
// the dialog for the caller to read after it closed.

#include <QDialog>
#include <QString>

#include <optional>

struct LoginAnswer
{
    QString userName;
    QString password;
};

class QLineEdit;
class QPushButton;
class CanvasWidget;

class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    // A device's user name and password fields are six characters wide.
    static constexpr int MaxLength = 6;

    explicit LoginDialog(QWidget *parent = nullptr);
    ~LoginDialog() override;

    // Window texts from the language list.
    void retranslate();

    // Shows the dialog modally; the typed credentials, or nothing when it
    // was not confirmed.
    std::optional<LoginAnswer> ask();
    // The last closing was OK; the credentials of the last OK.
    bool lastOk() const { return m_ok; }
    LoginAnswer lastAnswer() const { return m_answer; }

public slots:
    // Keeps the typed credentials and closes with OK.
    void acceptCredentials();
    // Every way of closing but OK counts as cancel.
    void done(int result) override;

private:
    CanvasWidget *m_userPicture = nullptr;
    CanvasWidget *m_passwordPicture = nullptr;
    QLineEdit *m_userNameEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    bool m_ok = false;
    LoginAnswer m_answer;
};
