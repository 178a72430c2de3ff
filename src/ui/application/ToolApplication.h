#pragma once
// The application object: the program's folder, its windows (the welcome
// window first, closing it ends the program; the dialogs made when first
// asked for), the wiring between them, the start (the welcome window until
// the user starts, or until its first paint when it is not wanted, then the
// main window), the language switch, and the end of the run, with a fresh
// start after it when the language switch asks for one.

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
class LoginDialog;
class MainWindow;
class ProgramSession;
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

    Services &getServices() { return m_services; }
    // The texts and settings of this run, from createForms to finish.
    ProgramSession *session() const { return m_session.get(); }
    QString folder() const { return m_folder; }
    // The options the fresh start after a language switch gets again (a
    // settings folder named on the command line).
    void setRestartArguments(const QStringList &arguments) { m_restartArguments = arguments; }

    // Opens the file that every frame is written to, before createForms;
    // false with the reason in *error when it cannot be opened.
    bool openTrafficLog(const QString &path, QString *error);

    // Starts the session (texts, then the settings file) and the engine,
    // and makes the welcome window and the main window, and connects what
    // each asks of the other. The about, web upgrade, traffic and login
    // windows are made when they are first asked for.
    void createForms();
    WelcomeWindow *welcome() const;
    MainWindow *mainWindow() const;
    // Each made now if it was not yet, while the session runs.
    AboutDialog *about();
    UpgradeDialog *webUp();
    TrafficWindow *traffic();

    // Stores the other language, saves the device list and the I/O port, and
    // ends the program to start it again in that language. False, with
    // nothing changed, when the language could not be stored.
    bool switchLanguage();
    // Shows the first window, the welcome window, as the message loop starts.
    void run();
    // Every window in the start order: welcome, main, about, web upgrade,
    // traffic, login; those not made yet are made now.
    QList<QPointer<QWidget>> forms();
    // The first window: its closing ends the program.
    QWidget *mainForm() const;

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    // Ends the program as the user's closing does, for a request from
    // outside (the session ending, a kill): open dialogs are cancelled, then
    // the main window closes when it is shown (the device list is saved),
    // the welcome window closes and the closing steps run.
    void close();
    // Leaves the message loop; the running handler finishes first.
    void terminate();
    bool terminated() const { return m_terminated; }
    bool restartRequested() const { return m_restart; }

    // After the message loop: frees the windows, the language list and the
    // settings, then starts the new instance when asked. True unless that
    // start failed.
    bool finish();

private:
    void createMainWindow();
    LoginDialog *loginDialog();
    // Once the welcome window has painted, the main window takes over when
    // the welcome window is not wanted at the start.
    void handOverUnlessWanted();
    // The welcome window makes way for the main window.
    void showMainWindow();
    void showPaintedOnce(QWidget *window);
    // The closing steps, once: the I/O port is written and the settings let
    // go, and the message loop ends.
    void endRun();
    // While the session runs and the windows are not being freed.
    bool makesWindows() const;
    void freeForms();

    Services &m_services;
    QString m_folder;
    // The engine the windows drive; it lets go of its ports in Finish.
    std::unique_ptr<ProgramSession> m_session;
    std::unique_ptr<DeviceEngine> m_engine;
    // Every frame the engine exchanges, for the traffic window and the log file.
    std::unique_ptr<TrafficRecorder> m_trafficRecorder;
    std::unique_ptr<TrafficLogFile> m_trafficLog;
    QPointer<WelcomeWindow> m_welcome;
    QPointer<MainWindow> m_main;
    QPointer<AboutDialog> m_about;
    QPointer<UpgradeDialog> m_webUp;
    QPointer<TrafficWindow> m_traffic;
    QPointer<LoginDialog> m_login;
    QString m_title;
    QStringList m_restartArguments;
    int m_closeRetries = 0;
    // The loop level of a dialog cancelled by Close(): the windows close
    // once the program is back below it.
    int m_closeWaitLevel = -1;
    bool m_handOverQueued = false;
    bool m_freeing = false;
    bool m_ended = false;
    bool m_terminated = false;
    bool m_restart = false;
};

