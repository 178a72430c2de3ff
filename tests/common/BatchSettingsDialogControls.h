/*
 * Gives tests the input fields, info label, result tree and buttons of a BatchSettingsDialog by
 * searching its child widgets. Each call does a fresh findChild by type and object name and keeps
 * nothing, so the helpers can be called in any order once the dialog has built its widgets. A null
 * result means that no child has both that name and that type.
 */
#pragma once
// The batch settings window's controls as tests reach them: by their object
// names.

#include "windows/BatchSettingsDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

inline QComboBox *ipTypeBox(const BatchSettingsDialog &dialog)
{
    return dialog.findChild<QComboBox *>(QStringLiteral("cbb_BatchIPType"));
}

inline QLineEdit *gatewayEdit(const BatchSettingsDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("edt_BatchGateway"));
}

inline QLineEdit *maskEdit(const BatchSettingsDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("edt_BatchMask"));
}

// Returns the line edit itself, so a test handles the port as text and not as a number.
inline QLineEdit *httpPortEdit(const BatchSettingsDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("edt_BatchHttp"));
}

inline QLineEdit *upnpPortEdit(const BatchSettingsDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("edt_BatchUPNP"));
}

inline QLineEdit *deviceTypeEdit(const BatchSettingsDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("edt_BatchDevType"));
}

inline QLabel *infoLabel(const BatchSettingsDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("lbl_BatchInfo"));
}

// The dialog keeps ownership of what is returned, so the pointer must not be used after the dialog
// is destroyed.
inline QTreeWidget *resultsView(const BatchSettingsDialog &dialog)
{
    return dialog.findChild<QTreeWidget *>(QStringLiteral("tv_BatchResults"));
}

inline QPushButton *startButton(const BatchSettingsDialog &dialog)
{
    return dialog.findChild<QPushButton *>(QStringLiteral("btn_BatchStart"));
}

inline QPushButton *stopButton(const BatchSettingsDialog &dialog)
{
    return dialog.findChild<QPushButton *>(QStringLiteral("btn_BatchStop"));
}

inline QPushButton *closeButton(const BatchSettingsDialog &dialog)
{
    return dialog.findChild<QPushButton *>(QStringLiteral("btn_BatchClose"));
}
