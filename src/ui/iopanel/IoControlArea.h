#pragma once
// The I/O control area of the main window: section title, the counts strip
// and the output, input and PWM panels stacked below it. It passes the
// panels' user events up as its own, offers the counts and state bit sets as
// properties, re-stacks the panels when one of them changes height and
// reports the height it needs to the window that holds it.

#include "iopanel/IoPanels.h"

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

    // Conversion errors of the PWM strips' frequency boxes go here (not owned).
    void setDialogs(Dialogs *dialogs);

    OutputPanel *m_outputPanel = nullptr;
    InputPanel *m_inputPanel = nullptr;
    PwmPanel *m_pwmPanel = nullptr;

    IoCountsPanel *configStrip() const { return m_iotConfig; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *infoLabel() const { return m_infoLabel; }
    CanvasWidget *backGreen() const { return m_imgBackGreen; }
    CanvasWidget *backWhite() const { return m_imgBackWhite; }

signals:
    void onDynamicHeightToPanel(QObject *sender, int height);
    void onConfigClick(QObject *sender, int inCount, int outCount, int pwmCount);
    void onOutClick(QObject *sender);
    void onOutCtrlClick(QObject *sender);
    void onPwmPercentageMouseUp(QObject *sender, int position);
    void onPwmFrequencyClick(QObject *sender, int frequency);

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
    QPointer<QWidget> m_watchedParent;
};
