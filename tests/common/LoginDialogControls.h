/*
 * Each lookup searches the login dialog's children anew with findChild, matching both type and
 * object name. A control that is renamed or changes class gives null, and the dialog still owns
 * whatever is returned.
 */
#pragma once
// The login window's controls as tests reach them: by their object names.

#include "windows/LoginDialog.h"

#include <QLineEdit>
#include <QPushButton>

inline QLineEdit *userNameEdit(const LoginDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("edt_UsrName"));
}

inline QLineEdit *passwordEdit(const LoginDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("edt_PSD"));
}

inline QPushButton *okButton(const LoginDialog &dialog)
{
    return dialog.findChild<QPushButton *>(QStringLiteral("btn_Yes"));
}

inline QPushButton *cancelButton(const LoginDialog &dialog)
{
    return dialog.findChild<QPushButton *>(QStringLiteral("btn_No"));
}
