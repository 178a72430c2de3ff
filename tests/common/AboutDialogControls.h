/*
 * Finds single widgets inside an AboutDialog, so a test can read or click them without access to
 * the dialog's members. Each helper runs findChild with a fixed widget type and object name,
 * searching nested children as well. The names are plain strings, so renaming a widget in the
 * dialog still compiles, and the lookup then returns null at run time.
 */
#pragma once
// The about window's controls as tests reach them: by their object names.

#include "windows/AboutDialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

inline QLabel *aboutVersionLabel(const AboutDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("lbl_About_version"));
}

inline QLabel *versionLabel(const AboutDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("lbl_version"));
}

// The type has to match as well as the name: a Bevel1 that is not a QFrame gives null.
inline QFrame *bevel(const AboutDialog &dialog)
{
    return dialog.findChild<QFrame *>(QStringLiteral("Bevel1"));
}

inline QLabel *contactLabel(const AboutDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("lbl_About_Contact"));
}

inline QLabel *websiteLabel(const AboutDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("lbl_About_Website"));
}

inline QLabel *phoneLabel(const AboutDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("lbl_About_Tel"));
}

inline QLabel *emailLabel(const AboutDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("lbl_About_Email"));
}

inline QLabel *settingsLabel(const AboutDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("lbl_About_Settings"));
}

inline QPushButton *okButton(const AboutDialog &dialog)
{
    return dialog.findChild<QPushButton *>(QStringLiteral("btn_About_Yes"));
}
