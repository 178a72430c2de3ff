/*
 * Shows a pixmap as the button's icon at its device-independent size; a null pixmap clears the
 * icon.
 */
#include "GlyphButton.h"

#include <QIcon>

GlyphButton::GlyphButton(QWidget *parent) : QPushButton(parent)
{
}

void GlyphButton::setGlyph(const QPixmap &glyph)
{
    m_glyph = glyph;
    if (glyph.isNull()) {
        setIcon(QIcon());
        return;
    }
    setIconSize(glyph.deviceIndependentSize().toSize());
    setIcon(QIcon(glyph));
}
