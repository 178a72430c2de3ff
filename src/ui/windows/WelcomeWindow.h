#pragma once
// The welcome window: the first window of the program and its main one. Its
// creation builds the language list and opens the settings; closing it ends
// the program. Its start picture, or the stored choice to skip it, asks for
// the main window.

#include "platform/Services.h"
#include "widgets/untControls.h"
#include "widgets/untDraw.h"

#include <QMainWindow>

#include <functional>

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

    // Folder holds program.ini, lang.txt and the pictures in img/.
    WelcomeWindow(Services &services, const QString &folder, QWidget *parent = nullptr);
    ~WelcomeWindow() override;

    QMenuBar *mm1 = nullptr;
    QAction *S1 = nullptr;
    QAction *English1 = nullptr;
    TPanel *pnl_Start = nullptr;
    TKivoImage *img_Strat_Back = nullptr;
    TKivoImage *img_StartHere = nullptr;
    TKivoImage *img_StartHere_Click = nullptr;
    TKivoImage *img0_3 = nullptr;
    TKivoImage *img0_2 = nullptr;
    TKivoImage *img0_1 = nullptr;
    TKivoImage *img1_3 = nullptr;
    TKivoImage *img1_2 = nullptr;
    TKivoImage *img1_1 = nullptr;
    TKivoImage *img_Welcom = nullptr;
    QLabel *lbl_Before = nullptr;
    QLabel *lbl_Litle1 = nullptr;
    QLabel *lbl_Litle2 = nullptr;
    QLabel *lbl_Litle3 = nullptr;
    QLabel *lbl_Litle1Info = nullptr;
    QLabel *lbl_Litle2Info = nullptr;
    QLabel *lbl_Litle3Info = nullptr;
    QCheckBox *chk_ShowAgain = nullptr;
    // A short note when a setting could not be written.
    QLabel *lbl_Info = nullptr;

    // Widens controls whose text needs more room than designed.
    void FitTexts();
    // Window texts and pictures of the current language.
    void Retranslate();
    // Stores the other language and starts the program again; false when the
    // language could not be stored.
    void SetLanguageSwitch(std::function<bool()> languageSwitch) { FLanguageSwitch = std::move(languageSwitch); }

signals:
    // The start picture was clicked or the window is not wanted: the main
    // window takes over.
    void startRequested();
    // The closing steps ran: the program ends.
    void closed();

public slots:
    // Hide this window and ask for the main window.
    void StartClick();
    void OpenLink(int Tag);
    void chk_ShowAgainClick();
    void English1Click();
    // The window painted: hands over when the welcome window is not wanted.
    void FormPaint();
    // Closing steps: the I/O port is written, settings and texts released,
    // and the program ends. Runs once.
    void FormClose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void CreateControls();
    void DrawBack();
    void UpdateHover();
    void ShowInfo(const QString &text);
    TKivoImage *NewImage(const QRect &geometry, int tag, const QPixmap &picture);
    QLabel *NewLinkLabel(const QRect &geometry, int tag);

    void LoadLangPicture(TKivoImage *image, const QString &name);

    Services &FServices;
    QString FFolder;
    std::function<bool()> FLanguageSwitch;
    TKivoImage *FHot[3] = {};
    TKivoImage *FStrip[3] = {};
    QList<QWidget *> FLinkElements;
    bool FHandOverQueued = false;
    bool FClosed = false;
};

