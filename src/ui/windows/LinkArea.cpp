/*
 * Turns events of the watched widget into two signals: pointer and focus changes into
 * lightChanged, a left release or an Enter or Space press into activated. The filter is a child of
 * the widget and goes with it. Activating events stop here; the rest reach the widget.
 */
#include "windows/LinkArea.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

LinkArea::LinkArea(QWidget *widget, bool activates) : QObject(widget), m_activates(activates)
{
    widget->installEventFilter(this);
}

bool LinkArea::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        emit lightChanged();
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (m_activates && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
            emit activated();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *widget = static_cast<QWidget *>(watched);
        // Qt sends the release to the widget that was pressed, even when the pointer has left it.
        if (m_activates && mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint())) {
            emit activated();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
