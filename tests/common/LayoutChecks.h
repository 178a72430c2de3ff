#pragma once
// Checks for windows placed by layouts: a control's place against its
// designed rectangle, and texts that do not fit the box the layout gave them.

#include "windows/ButtonWidth.h"

#include <QLabel>
#include <QTest>
#include <QPushButton>
#include <QRect>
#include <QStringList>
#include <QWidget>

// Actual is Expected, but for up to Slack pixels in each coordinate (for a
// place or size that a font's width decides).
inline bool NearRect(const QRect &actual, const QRect &expected, int slack)
{
    return qAbs(actual.x() - expected.x()) <= slack && qAbs(actual.y() - expected.y()) <= slack
           && qAbs(actual.width() - expected.width()) <= slack && qAbs(actual.height() - expected.height()) <= slack;
}

inline QString RectText(const QRect &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The shown labels and buttons of Window whose text needs more room than
// they got, or that reach past the window; each as "name: text".
inline QStringList ClippedTexts(const QWidget *window)
{
    QStringList clipped;
    for (const QWidget *widget : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!widget->isVisibleTo(window))
            continue;
        bool fits = true;
        QString text;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            text = label->text();
            fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                     : label->sizeHint().width() <= label->width()
                                           && label->sizeHint().height() <= label->height();
        } else if (const auto *button = qobject_cast<const QPushButton *>(widget)) {
            text = button->text();
            fits = buttonTextWidth(button) <= button->width();
        } else {
            continue;
        }
        if (!fits || !window->rect().contains(widget->geometry()))
            clipped << widget->objectName() + QStringLiteral(": ") + text;
    }
    return clipped;
}

// The rows of a test run once in each language: a bool column "chinese".
inline void AddLanguageRows()
{
    QTest::addColumn<bool>("chinese");
    QTest::newRow("English") << false;
    QTest::newRow("Chinese") << true;
}
