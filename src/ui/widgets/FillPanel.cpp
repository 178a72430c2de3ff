/*
 * A frame filled with one fixed or scheme colour, or left unfilled, that signals each resize
 * event.
 */
#include "widgets/FillPanel.h"

#include <QResizeEvent>

FillPanel::FillPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void FillPanel::setColor(const QColor &color)
{
    m_color = color;
    if (color.isValid()) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, color);
        setPalette(palette);
        setAutoFillBackground(true);
    } else {
        setAutoFillBackground(false);
    }
}

void FillPanel::setColor(ColorScheme::Role role)
{
    SchemeFill::attach(this, role);
    // Only the validity of this copy matters later: color() reads the palette itself, so a palette
    // change cannot outdate it.
    m_color = palette().color(QPalette::Window);
    setAutoFillBackground(true);
}

void FillPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    emit resized();
}
