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
    m_welcome = new WelcomeWindow(*m_session, m_services);
    m_title = m_welcome->windowTitle();
    m_welcome->setLanguageSwitch([this] { return switchLanguage(); });
    connect(m_welcome, &WelcomeWindow::startRequested, this, &ToolApplication::showMainWindow);
    connect(m_welcome, &WelcomeWindow::painted, this, &ToolApplication::handOverUnlessWanted);
    // Closing the welcome window ends the program.
    connect(m_welcome, &WelcomeWindow::closed, this, &ToolApplication::endRun);
    createMainWindow();

    m_trafficRecorder = std::make_unique<TrafficRecorder>();
    m_trafficRecorder->attach(*m_engine);
    if (m_trafficLog)
        connect(m_trafficRecorder.get(), &TrafficRecorder::recorded, m_trafficLog.get(), &TrafficLogFile::write);
}

void ToolApplication::createMainWindow()
{
    auto *main = new MainWindow(*m_session, m_services, *m_engine);
    m_main = main;
    main->setLanguageSwitch([this] { return switchLanguage(); });
    main->setLoginPrompt([this]() -> std::optional<LoginAnswer> {
        LoginDialog *login = loginDialog();
        return login ? login->ask() : std::nullopt;
    });
    // Closing the main window closes the welcome window too, and ends the program.
    connect(main, &MainWindow::closed, this, [this] {
        if (m_welcome)
            m_welcome->close();
        endRun();
    });
    connect(main, &MainWindow::aboutRequested, this, [this] {
        if (AboutDialog *dialog = about()) {
            dialog->show();
            dialog->raise();
            dialog->activateWindow();
        }
    });
    connect(main, &MainWindow::trafficWindowRequested, this, [this] {
        if (TrafficWindow *window = traffic()) {
            window->show();
            window->raise();
        }
    });
    connect(main, &MainWindow::upgradeWindowRequested, this, [this](const std::optional<QString> &address) {
        if (UpgradeDialog *dialog = webUp())
            dialog->showFor(address);
    });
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

bool ToolApplication::makesWindows() const
{
    return m_session && m_engine && !m_freeing;
}

WelcomeWindow *ToolApplication::welcome() const
{
    return m_welcome;
}

MainWindow *ToolApplication::mainWindow() const
{
    return m_main;
}

AboutDialog *ToolApplication::about()
{
    if (!m_about && makesWindows())
        m_about = new AboutDialog(m_services, m_folder);
    return m_about;
}

UpgradeDialog *ToolApplication::webUp()
{
    if (!m_webUp && makesWindows())
        m_webUp = new UpgradeDialog(*m_session, m_engine->upload(), m_services.getDialogs());
    return m_webUp;
}

TrafficWindow *ToolApplication::traffic()
{
    if (!m_traffic && makesWindows()) {
        auto *window = new TrafficWindow;
        window->setDialogs(&m_services.getDialogs());
        // It lists only what comes while it is shown.
        if (m_trafficRecorder)
            connect(m_trafficRecorder.get(), &TrafficRecorder::recorded, window, &TrafficWindow::addFrame);
        m_traffic = window;
    }
    return m_traffic;
}

LoginDialog *ToolApplication::loginDialog()
{
    if (!m_login && makesWindows())
        m_login = new LoginDialog;
    return m_login;
}

QList<QPointer<QWidget>> ToolApplication::forms()
{
    QList<QPointer<QWidget>> all;
    if (!m_welcome)
        return all;
    all << m_welcome.data() << m_main.data() << about() << webUp() << traffic() << loginDialog();
    return all;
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
    m_restart = true;
    endRun();
    return true;
}

void ToolApplication::run()
{
    if (QWidget *form = mainForm())
        showPaintedOnce(form);
}

QWidget *ToolApplication::mainForm() const
{
    return m_welcome;
}

void ToolApplication::handOverUnlessWanted()
{
    if (!m_session || m_session->welcomeScreen() || m_handOverQueued)
        return;
    // Not from inside the paint itself.
    m_handOverQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_handOverQueued = false;
        if (m_session && !m_session->welcomeScreen() && m_welcome && m_welcome->isVisible())
            showMainWindow();
    });
}

void ToolApplication::showMainWindow()
{
    // The welcome window does not come back in this run: what it painted
    // goes before the main window paints.
    if (m_welcome) {
        m_welcome->hide();
        m_welcome->releasePainting();
    }
    if (m_main)
        showPaintedOnce(m_main);
}

void ToolApplication::showPaintedOnce(QWidget *window)
{
    window->show();
    // Each child shown posts itself a repaint. Taken before the window's
    // first exposure paints it all, they add nothing to it; taken after, as
    // the event loop would, they paint the whole window a second time.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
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
    if (m_welcome && !m_ended)
        m_welcome->close();
    endRun();
}

void ToolApplication::endRun()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_session && !m_session->closeSettings())
        qWarning("GPIOPort could not be written to %s", SettingsFileName);
    terminate();
}

void ToolApplication::terminate()
{
    m_terminated = true;
    QCoreApplication::exit(0);
}

void ToolApplication::freeForms()
{
    // Latest in the start order first: the main window, and with it its
    // ports, goes before the welcome window.
    m_freeing = true;
    const QList<QPointer<QWidget>> forms{m_login.data(), m_traffic.data(), m_webUp.data(),
                                         m_about.data(), m_main.data(), m_welcome.data()};
    for (const QPointer<QWidget> &form : forms)
        delete form.data();
    m_freeing = false;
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
