/*
 * Fills the shared panel base with one strip per PWM channel and relays what the user chooses in
 * them. createUnit builds a strip and adds its channel number to the duty and frequency signals on
 * their way out; fGet and tabOrder read the strips back from the base's list.
 */
#include "PwmPanel.h"

#include "DutySlider.h"
#include "GlyphButton.h"
#include "session/ProgramTexts.h"

#include <QComboBox>

PwmPanel::PwmPanel(QWidget *parent)
    : IoPanel(parent,
                   {QSize(PwmChannelControl::UnitWidth, PwmChannelControl::UnitHeight), Spacing,
                    TitleHeight + Spacing / 2, Spacing},
                   14, "lang_Lbl_DevPWMCtrl")
{
    // The virtual createUnit reaches this class only once the base is built, so the strips are
    // made here.
    createItems(InitCount);
}

QWidget *PwmPanel::createUnit(int index)
{
    auto *unit = new PwmChannelControl(index, this);
    unit->setObjectName(QStringLiteral("PWMUnit_%1").arg(index + 1));
    unit->setName(langText(QStringLiteral("lang_Hint_PWM")) + QString::number(index + 1));
    connect(unit, &PwmChannelControl::dutyChosen, this, [this, unit](int duty) { emit dutyChosen(unit->channel(), duty); });
    connect(unit, &PwmChannelControl::frequencyChosen, this,
            [this, unit](int frequency) { emit frequencyChosen(unit->channel(), frequency); });
    connect(unit, &PwmChannelControl::frequencyRejected, this, &PwmPanel::frequencyRejected);
    return unit;
}

PwmChannelControl *PwmPanel::fGet(int index) const
{
    // The cast holds because createUnit makes only this type.
    return static_cast<PwmChannelControl *>(unit(index));
}

QList<QWidget *> PwmPanel::tabOrder() const
{
    QList<QWidget *> order;
    for (QWidget *unit : units()) {
        const auto *strip = static_cast<const PwmChannelControl *>(unit);
        order += {strip->trackBar(), strip->frequencyBox(), strip->frequencyButton()};
    }
    return order;
}
