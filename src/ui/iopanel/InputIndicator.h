#pragma once
// One input of the inputs panel: a state picture above the channel's name.

#include "widgets/CanvasWidget.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>

class InputIndicator : public QFrame
{
    Q_OBJECT
public:
    static constexpr int UnitSize = 60;
    static constexpr int PictureSize = 40;

    // Channel counts from 0; the pictures show the two states.
    InputIndicator(int channel, const QPixmap &picOn, const QPixmap &picOff, QWidget *parent = nullptr);
    int channel() const { return m_channel; }
    bool state() const { return m_state; }
    void setState(bool value);
    void setName(const QString &name);

    QLabel *nameLabel() const { return m_lblInfo; }
    CanvasWidget *stateImage() const { return m_imgState; }

private:
    int m_channel = 0;
    QPixmap m_picOn;
    QPixmap m_picOff;
    QLabel *m_lblInfo = nullptr;
    CanvasWidget *m_imgState = nullptr;
    bool m_state = false;
};
