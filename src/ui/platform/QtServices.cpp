/*
 * Serves the program's sockets, desktop requests and modal dialogs through Qt. QtServices makes
 * its shell and its dialogs once, when constructed, and lends them out by reference; a socket
 * request goes to the factory it holds, and the caller owns what comes back. The shell checks a
 * web address before the desktop sees it and starts programs detached, so it never waits for one
 * to end. The dialogs run their own event loop and return only when the user has answered.
 */
#include "platform/Services.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>
#include <QVBoxLayout>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

class QtShell : public Shell
{
public:
    bool openUrl(const QString &url) override
    {
        // StrictMode rejects a malformed address instead of repairing it. A text without a scheme,
        // such as "device/index.html", still parses as a valid path, so the host and scheme tests
        // below turn it away.
        const QUrl address(url.trimmed(), QUrl::StrictMode);
        const QString scheme = address.scheme().toLower();
        if (!address.isValid() || address.host().isEmpty()
            || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return false;
        return QDesktopServices::openUrl(address);
    }

    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }

    bool runHidden(const QString &program, const QStringList &arguments) override
    {
        // A detached program is not tied to this object, so it runs on after the local goes out of
        // scope. The result tells only whether the program started: one that fails later still
        // gives true.
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
#ifdef Q_OS_WIN
        // A console program would show a window of its own.
        process.setCreateProcessArgumentsModifier(
            [](QProcess::CreateProcessArguments *start) { start->flags |= CREATE_NO_WINDOW; });
#endif
        return process.startDetached();
    }
};

class QtDialogs : public Dialogs
{
public:
    void message(QWidget *parent, const QString &text) override
    {
        QMessageBox box(QMessageBox::NoIcon, title(parent), text, QMessageBox::Ok, parent);
        // Left to itself the box guesses the format, and a text containing tags would be shown as
        // rich text.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    bool yesNo(QWidget *parent, const QString &text) override
    {
        QMessageBox box(QMessageBox::Question, title(parent), text, QMessageBox::Yes | QMessageBox::No, parent);
        box.setTextFormat(Qt::PlainText);
        // Escape counts as No here, so dismissing the question gives false.
        return box.exec() == QMessageBox::Yes;
    }

    bool inputQuery(QWidget *parent, const QString &caption, const QString &prompt, QString *value) override
    {
        QDialog dialog(parent);
        dialog.setWindowTitle(caption);
        // The dialog lives on the stack and owns its layout and widgets, so both returns free
        // them; the text has to be copied out before that.
        auto *layout = new QVBoxLayout(&dialog);
        auto *label = new QLabel(prompt, &dialog);
        label->setTextFormat(Qt::PlainText);
        auto *edit = new QLineEdit(*value, &dialog);
        edit->setMinimumWidth(260);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(label);
        layout->addWidget(edit);
        layout->addWidget(buttons);
        // An empty text confirmed with OK also returns true, so the caller has to check the text
        // itself.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *value = edit->text();
        return true;
    }

    QString selectFolder(QWidget *parent, const QString &caption, const QString &start) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, start);
    }

    QString saveFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, start, filter);
    }

    QString openFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, start, filter);
    }

private:
    static QString title(QWidget *parent)
    {
        // A message raised from a panel deep inside a window carries that window's title; without
        // a parent the title is empty.
        return parent ? parent->window()->windowTitle() : QString();
    }
};

} // namespace

QtServices::QtServices() : m_shell(std::make_unique<QtShell>()), m_dialogs(std::make_unique<QtDialogs>())
{
}

// Both members are held by their base types, whose virtual destructors let the Qt classes be
// destroyed correctly.
QtServices::~QtServices() = default;

std::unique_ptr<UdpEndpoint> QtServices::createUdpEndpoint()
{
    return m_sockets.createUdpEndpoint();
}

std::unique_ptr<ClientSocket> QtServices::createClientSocket()
{
    return m_sockets.createClientSocket();
}

Shell &QtServices::getShell()
{
    return *m_shell;
}

Dialogs &QtServices::getDialogs()
{
    return *m_dialogs;
}
