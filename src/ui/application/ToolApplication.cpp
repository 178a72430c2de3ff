#include "application/ToolApplication.h"

#include "DeviceEngine.h"
#include "TrafficLogFile.h"
#include "TrafficRecorder.h"

#include "session/ProgramSession.h"
#include "session/ProgramTexts.h"
#include "mainwindow/MainWindow.h"
#include "webup/UpgradeDialog.h"
#include "windows/AboutDialog.h"
#include "windows/LoginDialog.h"
#include "windows/TrafficWindow.h"
#include "windows/WelcomeWindow.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QThread>
#include <QTimer>

namespace {

// A request to close waits this long, in steps, for open dialogs to go.
constexpr int CloseRetryMs = 20;
constexpr int CloseRetries = 50;

// Which settings folder this run uses, in the status line's free panel; the
// whole path in its tooltip.
void showSettingsFolder(MainWindow &main, const QString &folder)
{
    main.stateInfoShortened(2,
                            langText(QStringLiteral("lang_Hint_SettingsFolder")).arg(QDir::toNativeSeparators(folder)));
}

} // namespace

ToolApplication::ToolApplication(Services &services, const QString &folder, QObject *parent)
    : QObject(parent), m_services(services), m_folder(folder)
{
    // Only the main window's closing ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
}

ToolApplication::~ToolApplication()
{
    freeForms();
    m_engine.reset();
}

void ToolApplication::createForms()
{
    m_session = std::make_unique<ProgramSession>(m_folder);
    m_session->openSettings();
    m_engine = std::make_unique<DeviceEngine>(m_services);
    auto *welcome = new WelcomeWindow(*m_session, m_services);
    auto *main = new MainWindow(*m_session, m_services, *m_engine);
    auto *about = new AboutDialog(m_services, m_folder);
    auto *webUp = new UpgradeDialog(*m_session, m_engine->upload(), m_services.getDialogs());
    auto *traffic = new TrafficWindow;
    auto *login = new LoginDialog;
    m_forms << welcome << main << about << webUp << traffic << login;
    m_welcome = welcome;
    m_main = main;
    m_about = about;
    m_webUp = webUp;
    m_traffic = traffic;
    m_title = welcome->windowTitle();

    const auto languageSwitch = [this] { return switchLanguage(); };
    welcome->setLanguageSwitch(languageSwitch);
    main->setLanguageSwitch(languageSwitch);
    main->setLoginPrompt([login = QPointer<LoginDialog>(login)]() -> std::optional<LoginAnswer> {
        return login ? login->ask() : std::nullopt;
    });
    connect(welcome, &WelcomeWindow::startRequested, main, &QWidget::show);
    // Closing the welcome window ends the program; closing the main window
    // closes the welcome window, which still runs its closing steps when it
    // was never shown.
    connect(welcome, &WelcomeWindow::closed, this, &ToolApplication::terminate);
    connect(main, &MainWindow::closed, welcome, [welcome] {
        welcome->close();
        welcome->formClose();
    });
    connect(main, &MainWindow::aboutRequested, about, [about] {
        about->show();
        about->raise();
        about->activateWindow();
    });
    connect(main, &MainWindow::trafficWindowRequested, traffic, [traffic] {
        traffic->show();
        traffic->raise();
    });
    traffic->setDialogs(&m_services.getDialogs());
    m_trafficRecorder = std::make_unique<TrafficRecorder>();
    m_trafficRecorder->attach(*m_engine);
    connect(m_trafficRecorder.get(), &TrafficRecorder::recorded, traffic, &TrafficWindow::addFrame);
    if (m_trafficLog)
        connect(m_trafficRecorder.get(), &TrafficRecorder::recorded, m_trafficLog.get(), &TrafficLogFile::write);
    connect(main, &MainWindow::upgradeWindowRequested, webUp,
            [webUp](const std::optional<QString> &address) { webUp->showFor(address); });
    showSettingsFolder(*main, m_folder);
}

bool ToolApplication::openTrafficLog(const QString &path, QString *error)
{
    auto file = std::make_unique<TrafficLogFile>();
    if (!file->open(path, error))
        return false;
    m_trafficLog = std::move(file);
    return true;
}

WelcomeWindow *ToolApplication::welcome() const
{
    return m_welcome;
}

MainWindow *ToolApplication::mainWindow() const
{
    return m_main;
}

AboutDialog *ToolApplication::about() const
{
    return m_about;
}

UpgradeDialog *ToolApplication::webUp() const
{
    return m_webUp;
}

TrafficWindow *ToolApplication::traffic() const
{
    return m_traffic;
}

bool ToolApplication::switchLanguage()
{
    if (!m_session)
        return false;
    m_session->setChinese(!m_session->chinese());
    if (!m_session->saveLanguage()) {
        m_session->setChinese(!m_session->chinese());
        return false;
    }
    // Nothing the user added may be lost on this way out.
    if (m_main && !m_main->saveDevList())
        m_main->showSaveFailure();
    if (!m_session->closeSettings())
        qWarning("GPIOPort could not be written to %s", SettingsFileName);
    terminateAndRestart();
    return true;
}

void ToolApplication::run()
{
    if (QWidget *form = mainForm())
        form->show();
}

QWidget *ToolApplication::mainForm() const
{
    return m_forms.isEmpty() ? nullptr : m_forms.first().data();
}

void ToolApplication::close()
{
    if (m_terminated)
        return;
    // A dialog's own loop runs inside a handler that goes on once it
    // returns: cancel the dialog and close the windows only after that
    // loop has ended, from the loop outside it.
    const int level = QThread::currentThread()->loopLevel();
    QWidget *modal = QApplication::activeModalWidget();
    if (modal || (m_closeWaitLevel >= 0 && level >= m_closeWaitLevel)) {
        // A dialog that will not go: leave every loop without the closing
        // steps rather than run them under a handler that is still running.
        if (++m_closeRetries > CloseRetries) {
            terminate();
            return;
        }
        if (modal) {
            m_closeWaitLevel = level;
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
        QTimer::singleShot(CloseRetryMs, this, &ToolApplication::close);
        return;
    }
    if (m_main && m_main->isVisible())
        m_main->close();
    if (m_welcome && !m_terminated) {
        m_welcome->close();
        m_welcome->formClose();
    }
    if (!m_terminated)
        terminate();
}

void ToolApplication::terminate()
{
    m_terminated = true;
    QCoreApplication::exit(0);
}

void ToolApplication::terminateAndRestart()
{
    m_restart = true;
    terminate();
}

void ToolApplication::freeForms()
{
    // Latest first: the main window, and with it its ports, goes before the
    // welcome window.
    while (!m_forms.isEmpty()) {
        QPointer<QWidget> form = m_forms.takeLast();
        delete form.data();
    }
}

bool ToolApplication::finish()
{
    freeForms();
    // The ports go with the engine, before a new instance starts.
    m_engine.reset();
    m_session.reset();
    if (!m_restart)
        return true;
    return m_services.getShell().startDetached(QCoreApplication::applicationFilePath(), m_restartArguments);
}
