#pragma once
// The duty slider of a PWM strip. A duty is chosen when the mouse lets go of
// the slider, never while dragging or from the keyboard.

#include <QSlider>

class DutySlider : public QSlider
{
    Q_OBJECT
public:
    explicit DutySlider(QWidget *parent = nullptr);

signals:
    // The mouse let go; Duty is the position the slider took.
    void dutyChosen(int duty);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
