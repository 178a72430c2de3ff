#pragma once
// The main window's settings band and its controls as tests reach them: by
// object name. The band makes its fields on first use; reaching one of them
// makes them.

#include "mainwindow/SettingsBand.h"

#include <QString>
#include <QWidget>

inline SettingsBand *settingsBandOf(const QWidget &window)
{
    return window.findChild<SettingsBand *>(QStringLiteral("pnl_Basic"));
}

template <class T = LabeledEdit>
T *bandControl(const QWidget &window, const char *name)
{
    if (SettingsBand *band = settingsBandOf(window))
        band->buildFields();
    return window.findChild<T *>(QLatin1String(name));
}
