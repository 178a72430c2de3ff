#pragma once
// The PWM panel: one strip per PWM channel.

#include "iopanel/IoPanel.h"
#include "iopanel/PwmChannelControl.h"

class PwmPanel : public IoPanel
{
    Q_OBJECT
public:
    static constexpr int InitCount = 2;

    explicit PwmPanel(QWidget *parent = nullptr);

    // The strip at Index, or null outside 0 .. itemsCount() - 1.
    PwmChannelControl *fGet(int index) const;
    // Each strip's slider, frequency box and button.
    QList<QWidget *> tabOrder() const;

signals:
    // Channel counts from 0.
    void dutyChosen(int channel, int duty);
    void frequencyChosen(int channel, int frequency);
    void frequencyRejected(const QString &message);

protected:
    QWidget *createUnit(int index) override;
};
