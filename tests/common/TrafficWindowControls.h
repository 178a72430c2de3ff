/*
 * Each lookup runs findChild over the traffic window's children and needs both the widget class
 * and the name to match, so a rename in the window gives null here. The pointers are borrowed and
 * end with the window.
 */
#pragma once
// The traffic window's controls as tests reach them: by their object names.

#include "windows/TrafficWindow.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

inline QPlainTextEdit *trafficLog(const TrafficWindow &window)
{
    return window.findChild<QPlainTextEdit *>(QStringLiteral("mmo1"));
}

inline QPushButton *clearButton(const TrafficWindow &window)
{
    return window.findChild<QPushButton *>(QStringLiteral("btn1"));
}

inline QComboBox *peerBox(const TrafficWindow &window)
{
    return window.findChild<QComboBox *>(QStringLiteral("cbb_TrafficPeer"));
}

inline QPushButton *saveButton(const TrafficWindow &window)
{
    return window.findChild<QPushButton *>(QStringLiteral("btn_TrafficSave"));
}
