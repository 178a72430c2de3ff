/*
 * Builds a picture-over-caption cell; setState swaps the picture and rebuilds the accessible text
 * from the caption, so setName has to run first.
 */
#include "InputIndicator.h"

#include "PanelParts.h"
#include "widgets/Accessibility.h"

#include <QLabel>

InputIndicator::InputIndicator(int channel, const QPixmap &picOn, const QPixmap &picOff, QWidget *parent)
    : QFrame(parent), m_channel(channel), m_picOn(picOn), m_picOff(picOff)
{
    setFrameShape(QFrame::NoFrame);
    m_imgState = new CanvasWidget(this);
    // Centres the picture across the unit: (60 - 40) / 2 leaves 10 pixels on either side.
    m_imgState->setGeometry((UnitSize - PictureSize) / 2, 0, PictureSize, PictureSize);
    m_lblInfo = makePanelCaption(this, 13, PictureSize + 5, 40, 13, QString());
    m_imgState->setObjectName(QStringLiteral("FImg_State"));
    m_lblInfo->setObjectName(QStringLiteral("FLbl_Info"));
}

void InputIndicator::setState(bool value)
{
    m_state = value;
    m_imgState->setPicture(value ? m_picOn : m_picOff);
    setAccessibleTexts(this, channelStateText(m_lblInfo->text(), value));
}

void InputIndicator::setName(const QString &name)
{
    m_lblInfo->setText(name + QStringLiteral("  "));
    // The label is sized by hand to fit its new text.
    m_lblInfo->adjustSize();
}
