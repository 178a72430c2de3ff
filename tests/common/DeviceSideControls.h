#pragma once
// The device side's controls and menu entries of a main window as tests and
// benchmarks reach them: by their object names.

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

inline QPushButton *searchButton(const QWidget *window)
{
    return window->findChild<QPushButton *>(QStringLiteral("btn_Search"));
}

inline QPushButton *addDeviceButton(const QWidget *window)
{
    return window->findChild<QPushButton *>(QStringLiteral("btn_AddDev"));
}

inline QLineEdit *deviceFilterEdit(const QWidget *window)
{
    return window->findChild<QLineEdit *>(QStringLiteral("edt_DevFilter"));
}

inline QAction *batchSettingsAction(const QWidget *window)
{
    return window->findChild<QAction *>(QStringLiteral("mi_BatchSettings"));
}

inline QAction *exportListAction(const QWidget *window)
{
    return window->findChild<QAction *>(QStringLiteral("mi_ExportDevList"));
}

inline QAction *importListAction(const QWidget *window)
{
    return window->findChild<QAction *>(QStringLiteral("mi_ImportDevList"));
}
