/*
 * Supplies the IoPanel grid with InputIndicator units and keeps a check box in the title band.
 * init stores the two pictures before units are made, since createUnit passes them to each
 * indicator; placeWatchBox runs at construction and again after each resize.
 */
#include "InputPanel.h"

#include "session/ProgramTexts.h"
#include "widgets/Accessibility.h"
#include "widgets/Controls.h"

#include <QCheckBox>

#include <algorithm>

InputPanel::InputPanel(QWidget *parent)
    : IoPanel(parent, {QSize(UnitSize, UnitSize), Spacing, TitleHeight + Spacing / 2, Spacing}, 14,
                   "lang_Lbl_DevInDisplay")
{
    // Columns are counted at a pitch of 80 but placed at 70: the grid keeps
    // a spare strip on the right.
    m_watchBox = new QCheckBox(this);
    m_watchBox->setObjectName(QStringLiteral("chk_WatchInputs"));
    m_watchBox->setText(langText(QStringLiteral("lang_Chk_WatchInputs")));
    m_watchBox->setFont(cardFont(9, false));
    // Off and unusable until a device is connected.
    m_watchBox->setEnabled(false);
    setAccessibleTexts(m_watchBox, spokenCaption(m_watchBox->text()));
    placeWatchBox();
}

void InputPanel::resizeEvent(QResizeEvent *event)
{
    IoPanel::resizeEvent(event);
    placeWatchBox();
}

// Inside the title band, right-aligned, above the title picture.
void InputPanel::placeWatchBox()
{
    const QSize hint = m_watchBox->sizeHint();
    // Capped so that at least a pixel of the band stays free above and below.
    const int height = std::min(hint.height(), TitleHeight - 2);
    // A panel too narrow for the box pins it to the left edge instead of a negative x.
    m_watchBox->setGeometry(std::max(0, width() - hint.width() - LeftMargin), (TitleHeight - height) / 2,
                                 hint.width(), height);
    m_watchBox->raise();
}

void InputPanel::init(const QPixmap &picInOn, const QPixmap &picInOff)
{
    m_picInOn = picInOn;
    m_picInOff = picInOff;
    createItems(InitCount);
}

QWidget *InputPanel::createUnit(int index)
{
    auto *unit = new InputIndicator(index, m_picInOn, m_picInOff, this);
    unit->setObjectName(QStringLiteral("InUnit_%1").arg(index + 1));
    unit->setName(langText(QStringLiteral("lang_Hint_Input")) + QString::number(index + 1));
    // The state is already false; this call sets the off picture and the spoken text, which needs
    // the name above.
    unit->setState(false);
    return unit;
}

InputIndicator *InputPanel::fGet(int index) const
{
    // The cast holds because createUnit makes nothing but InputIndicators; a null unit stays null.
    return static_cast<InputIndicator *>(unit(index));
}

QList<QWidget *> InputPanel::tabOrder() const
{
    return {m_watchBox};
}
