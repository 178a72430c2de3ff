#pragma once
// The inputs panel: one indicator per input, and the switch that has the
// window read the inputs again and again.

#include "iopanel/InputIndicator.h"
#include "iopanel/IoPanel.h"

#include <QCheckBox>
#include <QPixmap>

class InputPanel : public IoPanel
{
    Q_OBJECT
public:
    static constexpr int UnitSize = InputIndicator::UnitSize;
    static constexpr int InitCount = 4;

    explicit InputPanel(QWidget *parent = nullptr);

    void init(const QPixmap &picInOn, const QPixmap &picInOff);
    // The indicator at Index, or null outside 0 .. itemsCount() - 1.
    InputIndicator *fGet(int index) const;
    // The indicators are shown, not operated: the watch switch alone.
    QList<QWidget *> tabOrder() const;

    QPixmap picInOn() const { return m_picInOn; }
    QPixmap picInOff() const { return m_picInOff; }
    // The "watch inputs" switch at the right end of the title band; the
    // window decides what it does and when it may be used.
    QCheckBox *watchBox() const { return m_watchBox; }

protected:
    QWidget *createUnit(int index) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeWatchBox();

    QPixmap m_picInOn;
    QPixmap m_picInOff;
    QCheckBox *m_watchBox = nullptr;
};
