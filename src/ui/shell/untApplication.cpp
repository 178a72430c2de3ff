/*
 * Builds the program's windows, wires their signals together and takes them down again at the end.
 * Run shows the first window of FForms; closing the welcome window, or switching the language,
 * leads to Terminate, which leaves the event loop. Finish is the step after the loop: it frees the
 * windows, then the language list and the settings they work with, and starts the program anew
 * when a restart was asked for.
 */
#include "shell/untApplication.h"

#include "session/ProgramSettings.h"
#include "session/ProgramTexts.h"
#include "shell/frmMain.h"
#include "webup/frmWebUp.h"
#include "windows/frmAbout.h"
#include "windows/frmLog.h"
#include "windows/frmTest.h"
#include "windows/frmWelcom.h"

#include <QApplication>

TApplication::TApplication(Services &services, const QString &folder, QObject *parent)
    : QObject(parent), FServices(services), FFolder(folder)
{
    // Only the main window's closing ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication()
{
    FreeForms();
}

void TApplication::CreateForms()
{
    auto *welcome = new Tfrm_Welcom(FServices, FFolder);
    auto *main = new Tfrm_Main(FServices);
    auto *about = new Tfrm_About(FServices, FFolder);
    // Holds a reference to the main window's Upload, so this window must be freed before the main
    // one.
    auto *webUp = new Tfrm_WebUp(*main->Upload, FServices.GetDialogs());
    auto *traffic = new Tfrm_Test;
    auto *login = new Tfrm_Log;
    // The order counts twice: MainForm takes the first entry as the window to show, and FreeForms
    // deletes from the last entry back.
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
    // The login window is freed before the main window that keeps this callback, so the QPointer
    // turns a late call into "no answer" instead of a dangling access.
    main->SetLoginPrompt([login = QPointer<Tfrm_Log>(login)]() -> std::optional<TLoginAnswer> {
        return login ? login->Ask() : std::nullopt;
    });
    connect(welcome, &Tfrm_Welcom::startRequested, main, &QWidget::show);
    // Closing the welcome window ends the program; closing the main window
    // closes the welcome window, which still runs its closing steps when it
    // was never shown.
    connect(welcome, &Tfrm_Welcom::closed, this, &TApplication::Terminate);
    connect(main, &Tfrm_Main::closed, welcome, [welcome] {
        welcome->close();
        welcome->FormClose();
    });
    connect(main, &Tfrm_Main::aboutRequested, about, [about] {
        about->show();
        about->raise();
        about->activateWindow();
    });
    connect(main, &Tfrm_Main::trafficWindowRequested, traffic, [traffic] {
        traffic->show();
        traffic->raise();
    });
    connect(main, &Tfrm_Main::traffic, traffic, &Tfrm_Test::AddTraffic);
    connect(main, &Tfrm_Main::upgradeWindowRequested, webUp,
            [webUp](const std::optional<QString> &address) { webUp->ShowFor(address); });
}

Tfrm_Welcom *TApplication::Welcome() const
{
    return FWelcome;
}

Tfrm_Main *TApplication::Main() const
{
    return FMain;
}

Tfrm_About *TApplication::About() const
{
    return FAbout;
}

Tfrm_WebUp *TApplication::WebUp() const
{
    return FWebUp;
}

Tfrm_Test *TApplication::Traffic() const
{
    return FTraffic;
}

bool TApplication::SwitchLanguage()
{
    if (!LangList)
        return false;
    // The new language is set first because saving writes the list's current value; if that fails,
    // the flag is flipped back and the program goes on unchanged.
    LangList->LangBool = !LangList->LangBool;
    if (!SaveLanguage()) {
        LangList->LangBool = !LangList->LangBool;
        return false;
    }
    // Nothing the user added may be lost on this way out.
    if (FMain && !FMain->SaveDevList())
        qWarning("The device list could not be written to %s", SettingsFileName);
    // Comes after the device list, since closing releases the settings object. From here on a
    // failure is just logged: the new language is already stored, so the restart goes ahead.
    if (!CloseSettings())
        qWarning("GPIOPort could not be written to %s", SettingsFileName);
    TerminateAndRestart();
    return true;
}

void TApplication::Run()
{
    if (QWidget *form = MainForm())
        form->show();
}

QWidget *TApplication::MainForm() const
{
    return FForms.isEmpty() ? nullptr : FForms.first().data();
}

void TApplication::Terminate()
{
    // exit() acts on a running event loop and does nothing without one; the flag records the
    // request in either case.
    FTerminated = true;
    QCoreApplication::exit(0);
}

void TApplication::TerminateAndRestart()
{
    FRestart = true;
    Terminate();
}

void TApplication::FreeForms()
{
    // Latest first: the main window, and with it its ports, goes before the
    // welcome window.
    while (!FForms.isEmpty()) {
        // Taken off the list before it is deleted, so the loop ends and a second call finds
        // nothing to do. A window already destroyed elsewhere reads as null here, and deleting
        // null is harmless.
        QPointer<QWidget> form = FForms.takeLast();
        delete form.data();
    }
}

bool TApplication::Finish()
{
    FreeForms();
    FreeLangList();
    delete SettingsIni;
    SettingsIni = nullptr;
    // True without a restart; otherwise the result tells whether the new process could be started.
    if (!FRestart)
        return true;
    return FServices.GetShell().StartDetached(QCoreApplication::applicationFilePath(), {});
}
