#pragma once
// Program name, version, description and the maker's contact data; the web
// address opens in the browser.

#include "platform/Services.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class CanvasWidget;

class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    // Folder: where an About.jpg of the user's replaces the logo.
    AboutDialog(Services &services, const QString &folder, QWidget *parent = nullptr);
    ~AboutDialog() override;

    // Window texts from the language list.
    void retranslate();

public slots:
    // The maker's web page in the browser.
    void openWebsite();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CanvasWidget *m_picture = nullptr;
    QLabel *m_programNameLabel = nullptr;
    QLabel *m_aboutVersionLabel = nullptr;
    QLabel *m_versionLabel = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QFrame *m_bevel = nullptr;
    QLabel *m_contactLabel = nullptr;
    QLabel *m_websiteLabel = nullptr;
    QLabel *m_phoneLabel = nullptr;
    QLabel *m_emailLabel = nullptr;
    // The settings folder in use.
    QLabel *m_settingsLabel = nullptr;
    QPushButton *m_okButton = nullptr;

    Services &m_services;
    QString m_folder;
};

