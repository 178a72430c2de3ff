#include "widgets/VerticalScrollBox.h"

#include "widgets/FillPanel.h"

#include <QApplication>
#include <QLayout>
#include <QScrollBar>

VerticalScrollBox::VerticalScrollBox(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The content is as wide as the view and as tall as its layout needs,
    // at least the view's height.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new FillPanel;
    setWidget(m_content);
    // A control that takes the focus is scrolled into view, also when the
    // focus comes from outside the box (Tab from the window's other
    // controls, a shortcut). A click leaves the view alone: the control is
    // in sight, and would move away under the mouse.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && m_content->isAncestorOf(now) && QApplication::mouseButtons() == Qt::NoButton)
            ensureWidgetVisible(now);
    });
}

void VerticalScrollBox::fitContent()
{
    // A box layout short of room squeezes its items and moves the lower
    // ones up, so the height comes first.
    const int needed = m_content->minimumSizeHint().height();
    m_content->resize(m_content->width(), qMax(viewport()->height(), needed));
    if (QLayout *layout = m_content->layout())
        layout->activate();
}
