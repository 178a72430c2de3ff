/*
 * Shows one output's state; setState renews the glyph and the accessible text even for an
 * unchanged value, so set the caption first.
 */
#include "OutputButton.h"

#include "PanelParts.h"
#include "widgets/Accessibility.h"

OutputButton::OutputButton(int channel, const QPixmap &picOn, const QPixmap &picOff, QWidget *parent)
    : GlyphButton(parent), m_channel(channel), m_picOn(picOn), m_picOff(picOff)
{
}

void OutputButton::setState(bool value)
{
    m_state = value;
    setGlyph(value ? m_picOn : m_picOff);
    setAccessibleTexts(this, channelStateText(text(), value));
}
