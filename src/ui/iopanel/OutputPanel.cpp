/*
 * Lays out a row of all-outputs buttons above a grid of output buttons and turns their clicks into
 * signals carrying an AllOutputs value or a channel. A click changes no state here; the buttons
 * change through setState, or together through allOn and allOff. Until init has run, the row's
 * buttons have no glyphs and the output pictures are empty.
 */
#include "OutputPanel.h"

#include "PanelParts.h"
#include "session/ProgramTexts.h"
#include "widgets/Accessibility.h"
#include "widgets/Controls.h"

#include <QLabel>
#include <QPainter>

OutputPanel::OutputPanel(QWidget *parent)
    : IoPanel(parent, {QSize(UnitWidth, UnitHeight), Spacing - 1, DotLineY + Spacing, Spacing + 1}, 13,
                   "lang_Lbl_DevOutCtrl")
{
    m_lblCtrl = makePanelTitle(this, 13, CtrlTop + 5, cardFont(10, false), "lang_Lbl_DevOutAllCtrl");
    // The three buttons start at 110, 235 and 360; each is 110 wide, which leaves gaps of 15. They
    // end at 33 + 30 = 63, above the dotted line at 70.
    m_btnCtrlOn = makeCtrlButton(CtrlLeft + 85, "lang_Lbl_DevOutAllON", AllOutputs::On);
    m_btnCtrlOff = makeCtrlButton(CtrlLeft + CtrlWidth + 100, "lang_Lbl_DevOutAllOFF", AllOutputs::Off);
    m_btnCtrlNot = makeCtrlButton(2 * CtrlWidth + CtrlLeft + 115, "lang_Lbl_DevOutAllNOT", AllOutputs::Invert);
    m_lblCtrl->setObjectName(QStringLiteral("FLbl_Ctrl"));
    m_btnCtrlOn->setObjectName(QStringLiteral("FBtn_Ctrl_ON"));
    m_btnCtrlOff->setObjectName(QStringLiteral("FBtn_Ctrl_OFF"));
    m_btnCtrlNot->setObjectName(QStringLiteral("FBtn_Ctrl_NOT"));
}

GlyphButton *OutputPanel::makeCtrlButton(int left, const char *key, AllOutputs which)
{
    auto *btn = new GlyphButton(this);
    btn->setGeometry(left, CtrlTop, CtrlWidth, CtrlHeight);
    btn->setText(langText(QString::fromLatin1(key)));
    setAccessibleTexts(btn, btn->text(), spokenCaption(langText("lang_Lbl_DevOutAllCtrl")));
    connect(btn, &QPushButton::clicked, this, [this, which] { emit allOutputsRequested(which); });
    return btn;
}

void OutputPanel::init(const QPixmap &picOutOn, const QPixmap &picOutOff, const QPixmap &picOutAllOn,
                             const QPixmap &picOutAllOff, const QPixmap &picOutAllNot)
{
    // The pictures must be stored before createItems: createUnit hands them to each new button,
    // which keeps its own copies, so a later change here would not reach existing buttons.
    m_picOutOn = picOutOn;
    m_picOutOff = picOutOff;
    m_btnCtrlOn->setGlyph(picOutAllOn);
    m_btnCtrlOff->setGlyph(picOutAllOff);
    m_btnCtrlNot->setGlyph(picOutAllNot);
    // A second Init replaces the buttons instead of leaving the old ones behind.
    createItems(InitCount);
}

QWidget *OutputPanel::createUnit(int index)
{
    auto *unit = new OutputButton(index, m_picOutOn, m_picOutOff, this);
    unit->setObjectName(QStringLiteral("OutUnit_%1").arg(index + 1));
    unit->setText(langText(QStringLiteral("lang_Hint_Output")) + QString::number(index + 1));
    connect(unit, &QPushButton::clicked, this, [this, unit] { emit outputToggled(unit->channel()); });
    // Comes after setText because the accessible text is built from the caption; it also gives the
    // new button its first glyph.
    unit->setState(false);
    return unit;
}

void OutputPanel::paintTitle(QPainter &painter)
{
    IoPanel::paintTitle(painter);
    // Drawn after the base title, so the title band cannot paint over it.
    drawDotLine(painter, 5, DotLineY, width() - 10, DotLineY, ColorScheme::current().color(ColorScheme::Role::Separator));
}

void OutputPanel::allOn()
{
    for (int i = 0; i < itemsCount(); ++i)
        fGet(i)->setState(true);
}

void OutputPanel::allOff()
{
    for (int i = 0; i < itemsCount(); ++i)
        fGet(i)->setState(false);
}

OutputButton *OutputPanel::fGet(int index) const
{
    // The cast holds because createUnit makes nothing but OutputButton; a null from unit stays
    // null.
    return static_cast<OutputButton *>(unit(index));
}

QList<QWidget *> OutputPanel::tabOrder() const
{
    QList<QWidget *> order{m_btnCtrlOn, m_btnCtrlOff, m_btnCtrlNot};
    order += units();
    return order;
}
