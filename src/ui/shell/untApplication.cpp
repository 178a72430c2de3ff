#include "shell/untApplication.h"

#include "session/ProgramTexts.h"
#include "shell/frmMain.h"
#include "session/ProgramSettings.h"
#include "webup/frmWebUp.h"
#include "windows/frmAbout.h"
#include "windows/frmLog.h"
#include "windows/frmTest.h"
#include "windows/frmWelcom.h"

#include <QApplication>

TApplication *Application = nullptr;

TApplication::TApplication(Services &services, const QString &folder, QObject *parent)
    : QObject(parent), FServices(services), FFolder(folder)
{
    Application = this;
    // Only the main window's closing ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication()
{
    FreeForms();
    if (Application == this)
        Application = nullptr;
}

void TApplication::CreateForms()
{
    FForms << new Tfrm_Welcom(FServices);
    auto *main = new Tfrm_Main(FServices);
    FForms << main;
    FForms << new Tfrm_About(FServices);
    FForms << new Tfrm_WebUp(*main->Upload, FServices.GetDialogs());
    FForms << new Tfrm_Test;
    auto *login = new Tfrm_Log;
    FForms << login;
    main->SetLoginPrompt([login = QPointer<Tfrm_Log>(login)]() -> std::optional<TLoginAnswer> {
        return login ? login->Ask() : std::nullopt;
    });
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
    if (!FRestart)
        return true;
    return FServices.GetShell().StartDetached(QCoreApplication::applicationFilePath(), {});
}
