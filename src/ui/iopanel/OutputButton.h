#pragma once
// One output of the outputs panel: its caption names the channel, its glyph
// shows the state the device last reported.

#include "iopanel/GlyphButton.h"

class OutputButton : public GlyphButton
{
    Q_OBJECT
public:
    // Channel counts from 0; the pictures show the two states.
    OutputButton(int channel, const QPixmap &picOn, const QPixmap &picOff, QWidget *parent = nullptr);
    int channel() const { return m_channel; }
    bool state() const { return m_state; }
    void setState(bool value);

private:
    int m_channel = 0;
    QPixmap m_picOn;
    QPixmap m_picOff;
    bool m_state = false;
};
