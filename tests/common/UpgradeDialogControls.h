/*
 * Each lookup asks findChild for one widget class and one name, searching the dialog's children at
 * every call and keeping nothing. A null result means that no child has both, for example after a
 * rename in the dialog. The dialog owns the widgets, so a pointer must not outlive it.
 */
#pragma once
// The web page upgrade window's controls as tests and benchmarks reach them:
// by their object names.

#include "webup/UpgradeDialog.h"
#include "widgets/LabeledEdit.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

inline LabeledEdit *addressEdit(const UpgradeDialog &dialog)
{
    return dialog.findChild<LabeledEdit *>(QStringLiteral("lbledt_IP"));
}

inline LabeledEdit *folderEdit(const UpgradeDialog &dialog)
{
    return dialog.findChild<LabeledEdit *>(QStringLiteral("lbledt_Path"));
}

inline QPushButton *folderButton(const UpgradeDialog &dialog)
{
    return dialog.findChild<QPushButton *>(QStringLiteral("btn_path"));
}

inline QPushButton *uploadButton(const UpgradeDialog &dialog)
{
    return dialog.findChild<QPushButton *>(QStringLiteral("btn_Up"));
}

inline QLabel *infoLabel(const UpgradeDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("lbl_Info"));
}

inline QProgressBar *progressBar(const UpgradeDialog &dialog)
{
    return dialog.findChild<QProgressBar *>(QStringLiteral("pb_WebUp"));
}
