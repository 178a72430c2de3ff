#include "DutySlider.h"

DutySlider::DutySlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
}

// The slider acts first, so the release reports the final position.
void DutySlider::mouseReleaseEvent(QMouseEvent *event)
{
    QSlider::mouseReleaseEvent(event);
    emit dutyChosen(value());
}
