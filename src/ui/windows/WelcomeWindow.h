#pragma once
// The welcome window: the first window of the program. Its start picture
// asks for the main window, its headings open the pages they name, its check
// box stores whether it shows at the next start. Its pictures are made when
// they are first painted.

#include "platform/Services.h"
#include "widgets/Controls.h"
#include "widgets/FillPanel.h"
#include "windows/WelcomeBackground.h"
#include "windows/WelcomePicture.h"

#include <QList>
#include <QMainWindow>

#include <functional>

class ProgramSession;
class QAction;
class QCheckBox;
class QLabel;
class QMenuBar;

class WelcomeWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 651;
    static constexpr int ClientHeight = 652;
    static const QColor LinkColor; // 24, 88, 153

    // The session's folder holds the pictures in img/; its settings hold
    // the language and whether the window shows at the start.
    WelcomeWindow(ProgramSession &session, Services &services, QWidget *parent = nullptr);
    ~WelcomeWindow() override;

    // Widens controls whose text needs more room than designed.
    void fitTexts();
    // Window texts and pictures of the current language.
    void retranslate();
    // While hidden, lets go of what it painted: the pictures, and the window
    // system's window with the copy of its pixels. A later show makes them
    // again.
    void releasePainting();
    // Stores the other language and starts the program again; false when the
    // language could not be stored.
    void setLanguageSwitch(std::function<bool()> languageSwitch) { m_languageSwitch = std::move(languageSwitch); }

signals:
    // The start picture or the start entry was used: the main window takes over.
    void startRequested();
    // All of the page was painted (its first paint, or all of it again); a
    // part of it, such as a link lighting up, is not.
    void painted();
    // The user closed the window.
    void closed();

public slots:
    // As the start picture's click: asks for the main window.
    void requestStart();
    // Opens the page of step 1 to 3 in the browser.
    void openStepPage(int step);
    // Stores whether the window shows at the next start; a note when that
    // could not be written.
    void storeShowAtStart(bool show);
    // The other language, through a fresh start; a note when it could not
    // be stored.
    void switchLanguage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void centerOnScreen();
    void updateHover();
    void showInfo(const QString &text);
    WelcomePicture *newPicture(const QRect &geometry);
    QLabel *newLinkLabel(const QRect &geometry, int step);
    // Step 1 to 3's strip and its highlight, heading and description lead to its page.
    void makeLink(QWidget *widget, int step);
    void makeStartLink(QWidget *widget);
    // The picture of the current language from the file img/FileStem_cn.png
    // or _en.png when the user's folder has one that can be read, else the
    // built-in picture of the window.
    QPixmap languagePicture(const QString &fileStem, const QString &builtIn) const;

    QMenuBar *m_menuBar = nullptr;
    QAction *m_startAction = nullptr;
    QAction *m_languageAction = nullptr;
    FillPanel *m_startPanel = nullptr;
    WelcomeBackground *m_background = nullptr;
    WelcomePicture *m_startPicture = nullptr;
    WelcomePicture *m_startPressedPicture = nullptr;
    WelcomePicture *m_strip3 = nullptr;
    WelcomePicture *m_strip2 = nullptr;
    WelcomePicture *m_strip1 = nullptr;
    WelcomePicture *m_hotStrip3 = nullptr;
    WelcomePicture *m_hotStrip2 = nullptr;
    WelcomePicture *m_hotStrip1 = nullptr;
    WelcomePicture *m_banner = nullptr;
    QLabel *m_beforeLabel = nullptr;
    QLabel *m_stepTitle1 = nullptr;
    QLabel *m_stepTitle2 = nullptr;
    QLabel *m_stepTitle3 = nullptr;
    QLabel *m_stepText1 = nullptr;
    QLabel *m_stepText2 = nullptr;
    QLabel *m_stepText3 = nullptr;
    QCheckBox *m_showAgainBox = nullptr;
    // A short note when a setting could not be written.
    QLabel *m_infoLabel = nullptr;

    Services &m_services;
    ProgramSession &m_session;
    QString m_folder;
    std::function<bool()> m_languageSwitch;
    WelcomePicture *m_hot[3] = {};
    WelcomePicture *m_strip[3] = {};
    QList<WelcomePicture *> m_pictures;
};
