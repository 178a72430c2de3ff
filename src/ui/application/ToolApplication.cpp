#include "application/ToolApplication.h"

#include "DeviceEngine.h"
#include "TrafficLogFile.h"
#include "TrafficRecorder.h"

#include "session/ProgramSettings.h"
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
#include <QLabel>
#include <QThread>
#include <QTimer>

namespace {

// A request to close waits this long, in steps, for open dialogs to go.
constexpr int CloseRetryMs = 20;
constexpr int CloseRetries = 50;

// Which settings folder this run uses, in the status line's free panel; the
// whole path in its tooltip.
void ShowSettingsFolder(MainWindow &main, const QString &folder)
{
    QLabel *panel = main.stat_Panels[2];
    const QString text = LangText(QStringLiteral("lang_Hint_SettingsFolder")).arg(QDir::toNativeSeparators(folder));
    main.StateInfo(2, panel->fontMetrics().elidedText(text, Qt::ElideMiddle, panel->width() - 8));
    panel->setToolTip(text);
}

} // namespace

ToolApplication::ToolApplication(Services &services, const QString &folder, QObject *parent)
    : QObject(parent), FServices(services), FFolder(folder)
{
    // Only the main window's closing ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
}

ToolApplication::~ToolApplication()
{
    FreeForms();
    FEngine.reset();
}

void ToolApplication::CreateForms()
{
    FEngine = std::make_unique<DeviceEngine>(FServices);
    auto *welcome = new WelcomeWindow(FServices, FFolder);
    auto *main = new MainWindow(FServices, *FEngine);
    auto *about = new AboutDialog(FServices, FFolder);
    auto *webUp = new UpgradeDialog(FEngine->upload(), FServices.GetDialogs());
    auto *traffic = new TrafficWindow;
    auto *login = new LoginDialog;
    FForms << welcome << main << about << webUp << traffic << login;
    FWelcome = welcome;
    FMain = main;
    FAbout = about;
    FWebUp = webUp;
    FTraffic = traffic;
    FTitle = welcome->windowTitle();

    const auto languageSwitch = [this] { return SwitchLanguage(); };
    welcome->SetLanguageSwitch(languageSwitch);
    main->SetLanguageSwitch(languageSwitch);
    main->SetLoginPrompt([login = QPointer<LoginDialog>(login)]() -> std::optional<TLoginAnswer> {
        return login ? login->Ask() : std::nullopt;
    });
    connect(welcome, &WelcomeWindow::startRequested, main, &QWidget::show);
    // Closing the welcome window ends the program; closing the main window
    // closes the welcome window, which still runs its closing steps when it
    // was never shown.
    connect(welcome, &WelcomeWindow::closed, this, &ToolApplication::Terminate);
    connect(main, &MainWindow::closed, welcome, [welcome] {
        welcome->close();
        welcome->FormClose();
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
    traffic->SetDialogs(&FServices.GetDialogs());
    FTrafficRecorder = std::make_unique<TrafficRecorder>();
    FTrafficRecorder->attach(*FEngine);
    connect(FTrafficRecorder.get(), &TrafficRecorder::recorded, traffic, &TrafficWindow::AddFrame);
    if (FTrafficLog)
        connect(FTrafficRecorder.get(), &TrafficRecorder::recorded, FTrafficLog.get(), &TrafficLogFile::write);
    connect(main, &MainWindow::upgradeWindowRequested, webUp,
            [webUp](const std::optional<QString> &address) { webUp->ShowFor(address); });
    ShowSettingsFolder(*main, FFolder);
}

bool ToolApplication::OpenTrafficLog(const QString &path, QString *error)
{
    auto file = std::make_unique<TrafficLogFile>();
    if (!file->open(path, error))
        return false;
    FTrafficLog = std::move(file);
    return true;
}

WelcomeWindow *ToolApplication::Welcome() const
{
    return FWelcome;
}

MainWindow *ToolApplication::Main() const
{
    return FMain;
}

AboutDialog *ToolApplication::About() const
{
    return FAbout;
}

UpgradeDialog *ToolApplication::WebUp() const
{
    return FWebUp;
}

TrafficWindow *ToolApplication::Traffic() const
{
    return FTraffic;
}

bool ToolApplication::SwitchLanguage()
{
    if (!LangList)
        return false;
    LangList->LangBool = !LangList->LangBool;
    if (!SaveLanguage()) {
        LangList->LangBool = !LangList->LangBool;
        return false;
    }
    // Nothing the user added may be lost on this way out.
    if (FMain && !FMain->SaveDevList())
        FMain->ShowSaveFailure();
    if (!CloseSettings())
        qWarning("GPIOPort could not be written to %s", SettingsFileName);
    TerminateAndRestart();
    return true;
}

void ToolApplication::Run()
{
    if (QWidget *form = MainForm())
        form->show();
}

QWidget *ToolApplication::MainForm() const
{
    return FForms.isEmpty() ? nullptr : FForms.first().data();
}

void ToolApplication::Close()
{
    if (FTerminated)
        return;
    // A dialog's own loop runs inside a handler that goes on once it
    // returns: cancel the dialog and close the windows only after that
    // loop has ended, from the loop outside it.
    const int level = QThread::currentThread()->loopLevel();
    QWidget *modal = QApplication::activeModalWidget();
    if (modal || (FCloseWaitLevel >= 0 && level >= FCloseWaitLevel)) {
        // A dialog that will not go: leave every loop without the closing
        // steps rather than run them under a handler that is still running.
        if (++FCloseRetries > CloseRetries) {
            Terminate();
            return;
        }
        if (modal) {
            FCloseWaitLevel = level;
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
        QTimer::singleShot(CloseRetryMs, this, &ToolApplication::Close);
        return;
    }
    if (FMain && FMain->isVisible())
        FMain->close();
    if (FWelcome && !FTerminated) {
        FWelcome->close();
        FWelcome->FormClose();
    }
    if (!FTerminated)
        Terminate();
}

void ToolApplication::Terminate()
{
    FTerminated = true;
    QCoreApplication::exit(0);
}

void ToolApplication::TerminateAndRestart()
{
    FRestart = true;
    Terminate();
}

void ToolApplication::FreeForms()
{
    // Latest first: the main window, and with it its ports, goes before the
    // welcome window.
    while (!FForms.isEmpty()) {
        QPointer<QWidget> form = FForms.takeLast();
        delete form.data();
    }
}

bool ToolApplication::Finish()
{
    FreeForms();
    // The ports go with the engine, before a new instance starts.
    FEngine.reset();
    FreeLangList();
    delete SettingsIni;
    SettingsIni = nullptr;
    if (!FRestart)
        return true;
    return FServices.GetShell().StartDetached(QCoreApplication::applicationFilePath(), FRestartArguments);
}
