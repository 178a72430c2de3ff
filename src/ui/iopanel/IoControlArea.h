#pragma once
// The I/O control area of the main window: section title, the counts strip
// and the output, input and PWM panels stacked below it. It passes the
// panels' requests up as its own, offers the counts and state bit sets as
// properties, re-stacks the panels when one of them changes height and
// reports the height it needs to the window that holds it.

#include "iopanel/InputPanel.h"
#include "iopanel/IoCountsPanel.h"
#include "iopanel/OutputPanel.h"
#include "iopanel/PwmPanel.h"
#include "widgets/ColorScheme.h"

#include <QByteArrayView>
#include <QFrame>
#include <QLabel>
#include <QPointer>

class IoControlArea : public QFrame
{
    Q_OBJECT
public:
    static constexpr int ConfigTop = 60;
    static constexpr int ConfigHeight = 80;
    static constexpr int Margin = 15;      // strip margins and the gap between panels
    static constexpr int PanelLeft = 22;   // the panels are the container width - 2 * 22 wide
    static constexpr int LabelLeft = 25;   // also the room left below the PWM panel

    explicit IoControlArea(QWidget *parent = nullptr);

    // Redraws the backgrounds and lays the strip and the panels out again.
    void sizeChange();

    int outCount() const;
    void setOutCount(int value);
    int inCount() const;
    void setInCount(int value);
    int pwmCount() const;
    void setPwmCount(int value);
    // A state bit set: channel i takes bit (i mod 8) of byte (i div 8).
    // Channels beyond the bytes given keep their state.
    void setOutState(QByteArrayView bits);
    void setInState(QByteArrayView bits);

    // The controls a user reaches by Tab, in reading order: the counts
    // strip, the outputs, the watch switch, the PWM strips.
    QList<QWidget *> tabOrder() const;

    OutputPanel *outputPanel() const { return m_outputPanel; }
    InputPanel *inputPanel() const { return m_inputPanel; }
    PwmPanel *pwmPanel() const { return m_pwmPanel; }
    IoCountsPanel *configStrip() const { return m_iotConfig; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *infoLabel() const { return m_infoLabel; }
    CanvasWidget *backGreen() const { return m_imgBackGreen; }
    CanvasWidget *backWhite() const { return m_imgBackWhite; }

signals:
    // The area needs this height to show every panel.
    void neededHeightChanged(int height);
    // The panels' requests; channels count from 0.
    void countsApplied(int inputs, int outputs, int pwm);
    void outputToggled(int channel);
    void allOutputsRequested(OutputPanel::AllOutputs which);
    void pwmDutyChosen(int channel, int duty);
    void pwmFrequencyChosen(int channel, int frequency);
    // A frequency text that is no number, for the window to tell the user.
    void pwmFrequencyRejected(const QString &message);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The image's canvas: an outline around a fill of that role.
    static void setFrameDrawer(CanvasWidget *image, ColorScheme::Role fill);
    void drawBackground();
    void dynamicHeight();
    void layOut();
    void applyLayout();
    void fillParent();
    void watchParent();

    QLabel *m_titleLabel = nullptr;
    QLabel *m_infoLabel = nullptr;
    CanvasWidget *m_imgBackGreen = nullptr;
    CanvasWidget *m_imgBackWhite = nullptr;
    IoCountsPanel *m_iotConfig = nullptr;
    OutputPanel *m_outputPanel = nullptr;
    InputPanel *m_inputPanel = nullptr;
    PwmPanel *m_pwmPanel = nullptr;
    QPointer<QWidget> m_watchedParent;
};
