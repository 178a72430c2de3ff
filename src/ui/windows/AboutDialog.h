#pragma once
// Program name, version, description and the maker's contact data; the web
// address opens in the browser.

#include "platform/Services.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class TKivoImage;

class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    // Folder: where an About.jpg of the user's replaces the logo.
    AboutDialog(Services &services, const QString &folder, QWidget *parent = nullptr);
    ~AboutDialog() override;

    TKivoImage *img_About = nullptr;
    QLabel *lbl_SoftName = nullptr;
    QLabel *lbl_About_version = nullptr;
    QLabel *lbl_version = nullptr;
    QLabel *lbl_Aboutl_Description = nullptr;
    QFrame *Bevel1 = nullptr;
    QLabel *lbl_About_Contact = nullptr;
    QLabel *lbl_About_Website = nullptr;
    QLabel *lbl_About_Tel = nullptr;
    QLabel *lbl_About_Email = nullptr;
    // The settings folder in use.
    QLabel *lbl_About_Settings = nullptr;
    QPushButton *btn_About_Yes = nullptr;

    // Window texts from the language list.
    void Retranslate();

public slots:
    void lbl_About_WebsiteClick();
    void btn_About_YesClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Services &FServices;
    QString FFolder;
};

