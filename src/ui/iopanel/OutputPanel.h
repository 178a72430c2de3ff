#pragma once
// The outputs panel: one button per output and a row of buttons that switch
// them all. A click only asks: the buttons show what the device answers.

#include "iopanel/IoPanel.h"
#include "iopanel/OutputButton.h"

#include <QPixmap>

class OutputPanel : public IoPanel
{
    Q_OBJECT
public:
    static constexpr int UnitWidth = 120;
    static constexpr int UnitHeight = 35;
    static constexpr int DotLineY = 70;
    static constexpr int CtrlTop = 33;
    static constexpr int CtrlLeft = 25;
    static constexpr int CtrlWidth = 110;
    static constexpr int CtrlHeight = 30;
    static constexpr int InitCount = 4;

    // What the buttons of the "all outputs" row ask for.
    enum class AllOutputs { On, Off, Invert };
    Q_ENUM(AllOutputs)

    explicit OutputPanel(QWidget *parent = nullptr);

    void init(const QPixmap &picOutOn, const QPixmap &picOutOff, const QPixmap &picOutAllOn,
              const QPixmap &picOutAllOff, const QPixmap &picOutAllNot);
    void allOn();
    void allOff();
    // The output button at Index, or null outside 0 .. itemsCount() - 1.
    OutputButton *fGet(int index) const;
    // The row's buttons, then the outputs.
    QList<QWidget *> tabOrder() const;

    QPixmap picOutOn() const { return m_picOutOn; }
    QPixmap picOutOff() const { return m_picOutOff; }
    QLabel *ctrlLabel() const { return m_lblCtrl; }
    GlyphButton *ctrlOnButton() const { return m_btnCtrlOn; }
    GlyphButton *ctrlOffButton() const { return m_btnCtrlOff; }
    GlyphButton *ctrlNotButton() const { return m_btnCtrlNot; }

signals:
    // The user clicked the output of Channel (from 0).
    void outputToggled(int channel);
    void allOutputsRequested(OutputPanel::AllOutputs which);

protected:
    QWidget *createUnit(int index) override;
    void paintTitle(QPainter &painter) override;

private:
    GlyphButton *makeCtrlButton(int left, const char *key, AllOutputs which);

    QPixmap m_picOutOn;
    QPixmap m_picOutOff;
    QLabel *m_lblCtrl = nullptr;
    GlyphButton *m_btnCtrlOn = nullptr;
    GlyphButton *m_btnCtrlOff = nullptr;
    GlyphButton *m_btnCtrlNot = nullptr;
};
