#include "devices/LinkLabel.h"

#include "widgets/ColorScheme.h"
#include "widgets/Controls.h"

#include <QEvent>

LinkLabel::LinkLabel(QWidget *parent) : QLabel(parent)
{
    setFont(cardFont(9, false));
    updateLook();
}

void LinkLabel::setLinkEnabled(bool enabled)
{
    m_linkEnabled = enabled;
    if (!enabled)
        m_hover = false;
    updateLook();
}

void LinkLabel::setHover(bool hover)
{
    m_hover = hover && m_linkEnabled;
    updateLook();
}

void LinkLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // Setting the same colours again sends no further change.
    if (isPaletteChange(event))
        updateLook();
}

void LinkLabel::updateLook()
{
    // Only what differs is set: every change is an event, and a change of
    // the palette comes back here.
    if (font().underline() != m_hover) {
        QFont f = font();
        f.setUnderline(m_hover);
        setFont(f);
    }
    const QColor colour =
        ColorScheme::current().color(m_linkEnabled ? ColorScheme::Role::Link : ColorScheme::Role::DisabledLink);
    if (colour != m_colour) {
        m_colour = colour;
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, colour);
        setPalette(pal);
    }
    const Qt::CursorShape shape = m_linkEnabled ? Qt::PointingHandCursor : Qt::ArrowCursor;
    if (!testAttribute(Qt::WA_SetCursor) || cursor().shape() != shape)
        setCursor(shape);
}

void LinkLabel::setFocusable(bool focusable)
{
    // Tab alone, led by the tile: a mouse click keeps the focus where it was.
    m_focusable = focusable;
}
