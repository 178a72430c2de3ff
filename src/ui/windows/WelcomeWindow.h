#pragma once
// The welcome window: the first window of the program and its main one. Its
// creation builds the language list and opens the settings; closing it ends
// the program. Its start picture, or the stored choice to skip it, asks for
// the main window.

#include "platform/Services.h"
#include "widgets/Controls.h"
#include "widgets/CanvasWidget.h"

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

    // The session's folder holds program.ini, lang.txt and the pictures in img/.
    WelcomeWindow(ProgramSession &session, Services &services, QWidget *parent = nullptr);
    ~WelcomeWindow() override;

    QMenuBar *m_menuBar = nullptr;
    QAction *m_startAction = nullptr;
    QAction *m_languageAction = nullptr;
    FillPanel *m_startPanel = nullptr;
    CanvasWidget *m_background = nullptr;
    CanvasWidget *m_startPicture = nullptr;
    CanvasWidget *m_startPressedPicture = nullptr;
    CanvasWidget *m_strip3 = nullptr;
    CanvasWidget *m_strip2 = nullptr;
    CanvasWidget *m_strip1 = nullptr;
    CanvasWidget *m_hotStrip3 = nullptr;
    CanvasWidget *m_hotStrip2 = nullptr;
    CanvasWidget *m_hotStrip1 = nullptr;
    CanvasWidget *m_banner = nullptr;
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

    // Widens controls whose text needs more room than designed.
    void fitTexts();
    // Window texts and pictures of the current language.
    void retranslate();
    // Stores the other language and starts the program again; false when the
    // language could not be stored.
    void setLanguageSwitch(std::function<bool()> languageSwitch) { m_languageSwitch = std::move(languageSwitch); }

signals:
    // The start picture was clicked or the window is not wanted: the main
    // window takes over.
    void startRequested();
    // The closing steps ran: the program ends.
    void closed();

public slots:
    // Hide this window and ask for the main window.
    void startClick();
    void openLink(int tag);
    void chkShowAgainClick();
    void english1Click();
    // The window painted: hands over when the welcome window is not wanted.
    void formPaint();
    // Closing steps: the I/O port is written, settings and texts released,
    // and the program ends. Runs once.
    void formClose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void formCreate();
    void createControls();
    void drawBack();
    void updateHover();
    void showInfo(const QString &text);
    CanvasWidget *newImage(const QRect &geometry, int tag, const QPixmap &picture);
    QLabel *newLinkLabel(const QRect &geometry, int tag);

    void loadLangPicture(CanvasWidget *image, const QString &name);

    Services &m_services;
    ProgramSession &m_session;
    QString m_folder;
    std::function<bool()> m_languageSwitch;
    CanvasWidget *m_hot[3] = {};
    CanvasWidget *m_strip[3] = {};
    QList<QWidget *> m_linkElements;
    bool m_handOverQueued = false;
    bool m_closed = false;
};

