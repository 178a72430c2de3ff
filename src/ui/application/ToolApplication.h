#pragma once
// The application object: the program's folder, its windows in creation
// order (the first one is the main window: closing it ends the program), the
// wiring between them, the language switch, and the end of the run, with a
// fresh start after it when the language switch asks for one.

#include "platform/Services.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class AboutDialog;
class DeviceEngine;
class MainWindow;
class TrafficLogFile;
class TrafficRecorder;
class TrafficWindow;
class UpgradeDialog;
class WelcomeWindow;

class ToolApplication : public QObject
{
    Q_OBJECT
public:
    // Folder holds program.ini, lang.txt, img and About.jpg.
    ToolApplication(Services &services, const QString &folder, QObject *parent = nullptr);
    ~ToolApplication() override;

    Services &GetServices() { return FServices; }
    QString Folder() const { return FFolder; }
    // The options the fresh start after a language switch gets again (a
    // settings folder named on the command line).
    void SetRestartArguments(const QStringList &arguments) { FRestartArguments = arguments; }

    // Opens the file that every frame is written to, before CreateForms;
    // false with the reason in *error when it cannot be opened.
    bool OpenTrafficLog(const QString &path, QString *error);

    // Creates the six windows in the start order: welcome, main, about, web
    // upgrade, debug, login, and connects what each asks of the others.
    void CreateForms();
    WelcomeWindow *Welcome() const;
    MainWindow *Main() const;
    AboutDialog *About() const;
    UpgradeDialog *WebUp() const;
    TrafficWindow *Traffic() const;

    // Stores the other language, saves the device list and the I/O port, and
    // ends the program to start it again in that language. False, with
    // nothing changed, when the language could not be stored.
    bool SwitchLanguage();
    // Shows the main window, as the message loop starts.
    void Run();
    const QList<QPointer<QWidget>> &Forms() const { return FForms; }
    QWidget *MainForm() const;

    QString Title() const { return FTitle; }
    void SetTitle(const QString &title) { FTitle = title; }

    // Ends the program as the user's closing does, for a request from
    // outside (the session ending, a kill): open dialogs are cancelled, then
    // the main window closes when it is shown (the device list is saved) and
    // the welcome window closes.
    void Close();
    // Leaves the message loop; the running handler finishes first.
    void Terminate();
    // The same, and the program starts anew once this instance has let go
    // of its windows and ports.
    void TerminateAndRestart();
    bool Terminated() const { return FTerminated; }
    bool RestartRequested() const { return FRestart; }

    // After the message loop: frees the windows, the language list and the
    // settings, then starts the new instance when asked. True unless that
    // start failed.
    bool Finish();

private:
    void FreeForms();

    Services &FServices;
    QString FFolder;
    // The engine the windows drive; it lets go of its ports in Finish.
    std::unique_ptr<DeviceEngine> FEngine;
    // Every frame the engine exchanges, for the traffic window and the log file.
    std::unique_ptr<TrafficRecorder> FTrafficRecorder;
    std::unique_ptr<TrafficLogFile> FTrafficLog;
    QList<QPointer<QWidget>> FForms;
    QPointer<WelcomeWindow> FWelcome;
    QPointer<MainWindow> FMain;
    QPointer<AboutDialog> FAbout;
    QPointer<UpgradeDialog> FWebUp;
    QPointer<TrafficWindow> FTraffic;
    QString FTitle;
    QStringList FRestartArguments;
    int FCloseRetries = 0;
    // The loop level of a dialog cancelled by Close(): the windows close
    // once the program is back below it.
    int FCloseWaitLevel = -1;
    bool FTerminated = false;
    bool FRestart = false;
};

