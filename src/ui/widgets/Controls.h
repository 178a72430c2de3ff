#pragma once
// The fonts the windows name, mapped to fonts that exist here, and small
// helpers for labels and edits.

#include "widgets/ColorScheme.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QScrollArea>

// Families as the windows name them; installFontSubstitutes maps each to a
// font of this system.
inline constexpr char FontYaHei[] = "微软雅黑";         // Chinese sans-serif
inline constexpr char FontTahoma[] = "Tahoma";         // system sans-serif
inline constexpr char FontMSSansSerif[] = "MS Sans Serif"; // system sans-serif

void installFontSubstitutes();
QFont uiFont(const char *family, int pixelSize, bool bold = false, bool underline = false);
// The same at a point size.
QFont uiPointFont(const char *family, int pointSize, bool bold = false);
// The typeface the cards and panels name, at a point size.
inline QFont cardFont(int pointSize, bool bold = false)
{
    return uiPointFont(FontYaHei, pointSize, bold);
}

// A label that never interprets its text as markup.
QLabel *newLabel(QWidget *parent, const QRect &geometry);
// Text colour of an edit, enabled or not.
void setFontColor(QWidget *widget, const QColor &color);
// Shows a password edit's characters as stars, whatever the style's own.
void showPasswordStars(QLineEdit *edit);
