#pragma once
// The I/O control area of the main window: section title, the counts strip
// and the output, input and PWM panels stacked below it. It passes the
// panels' user events up as its own, offers the counts and state bit sets as
// properties, re-stacks the panels when one of them changes height and
// reports the height it needs to the window that holds it.

#include "iopanel/untIOTCtrlUnit.h"

#include <QByteArrayView>
#include <QFrame>
#include <QLabel>
#include <QPointer>

class TKivo_IOTCtrl : public QFrame
{
    Q_OBJECT
public:
    static constexpr int ConfigTop = 60;
    static constexpr int ConfigHeight = 80;
    static constexpr int Margin = 15;      // strip margins and the gap between panels
    static constexpr int PanelLeft = 22;   // the panels are the container width - 2 * 22 wide
    static constexpr int LabelLeft = 25;   // also the room left below the PWM panel

    explicit TKivo_IOTCtrl(QWidget *parent = nullptr);

    // Redraws the backgrounds and lays the strip and the panels out again.
    void SizeChange();

    int OutCount() const;
    void SetOutCount(int value);
    int InCount() const;
    void SetInCount(int value);
    int PWMCount() const;
    void SetPWMCount(int value);
    // A state bit set: channel i takes bit (i mod 8) of byte (i div 8).
    // Channels beyond the bytes given keep their state.
    void SetOutState(QByteArrayView Bits);
    void SetInState(QByteArrayView Bits);

    // Conversion errors of the PWM strips' frequency boxes go here (not owned).
    void SetDialogs(Dialogs *dialogs);

    TKivo_IOTCtrl_Out *IOT_Out = nullptr;
    TKivo_IOTCtrl_In *IOT_In = nullptr;
    TKivo_IOTCtrl_PWM *IOT_PWM = nullptr;

    TKivo_IOTCtrl_Config *ConfigStrip() const { return FIOT_Config; }
    QLabel *TitleLabel() const { return lbl_IOTCtrl_Name; }
    QLabel *InfoLabel() const { return Lbl_IOTCtrl_Info; }
    TKivoImage *BackGreen() const { return FImg_BackGreen; }
    TKivoImage *BackWhite() const { return FImg_BackWhite; }

signals:
    void OnDynamicHeightToPanel(QObject *Sender, int Height);
    void OnConfigClick(QObject *Sender, int InCount, int OutCount, int PWMCount);
    void OnOutClick(QObject *Sender);
    void OnOutCtrlClick(QObject *Sender);
    void OnPWMPercentageMouseUp(QObject *Sender, int Position);
    void OnPWMFrequencyClick(QObject *Sender, int Frequency);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The image's canvas: an outline around a fill of that role.
    static void setFrameDrawer(TKivoImage *image, ColorScheme::Role fill);
    void drawBackground();
    void dynamicHeight();
    void layOut();
    void applyLayout();
    void fillParent();
    void watchParent();

    QLabel *lbl_IOTCtrl_Name = nullptr;
    QLabel *Lbl_IOTCtrl_Info = nullptr;
    TKivoImage *FImg_BackGreen = nullptr;
    TKivoImage *FImg_BackWhite = nullptr;
    TKivo_IOTCtrl_Config *FIOT_Config = nullptr;
    QPointer<QWidget> FWatchedParent;
};
