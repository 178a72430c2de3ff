#pragma once
// The panels of the I/O control area: output buttons, input indicators and
// PWM channel strips, each a grid that rebuilds on a count change and reports
// its new height, plus the strip where the user types new resource counts.
// None of them talks to the device: clicks go up as signals and the reply
// handling writes states back through the properties.

#include "widgets/untControls.h"
#include "widgets/untDraw.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

class Dialogs;

// The Tag of the control that raised an event; -1 when it has none.
int KivoTag(const QObject *Sender);

// Push button with a glyph left of its caption and a Tag.
class TKivoBitBtn : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    explicit TKivoBitBtn(QWidget *parent = nullptr);
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }
    QPixmap Glyph() const { return FGlyph; }
    void SetGlyph(const QPixmap &glyph);

private:
    int FTag = 0;
    QPixmap FGlyph;
};

// ---------------------------------------------------------------- panel base

// A titled panel holding a number of like units in a grid: built for a count,
// rebuilt on a count change, as many columns as its width holds, and as high
// as its rows need (reported by OnDynamicHeight). A grid layout with fixed
// margins and spacing places the units.
class TKivoIOPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int Spacing = 20;
    static constexpr int TitleHeight = 26;
    static constexpr int LeftMargin = 10;

    int ItemsCount() const { return int(FUnits.size()); }
    void SetItemsCount(int value);
    void SizeChange();

    TKivoImage *TitleImage() const { return FImg_Title; }
    QLabel *TitleLabel() const { return FLbl_Title; }

signals:
    void OnDynamicHeight(QObject *Sender);

protected:
    // Where the units go: their size, the width the column count leaves
    // aside, the top of the first row and the space below the last one.
    struct GridShape
    {
        QSize Unit;
        int WidthReserve;
        int Top;
        int Bottom;
    };

    TKivoIOPanel(QWidget *parent, const GridShape &shape, int titleLeft, const char *titleKey);

    // Draws the title band on the title's canvas; panels with more to draw
    // add to it.
    virtual void PaintTitle(QImage &canvas);

    // A new unit for channel Index (from 0), a child of this panel.
    virtual QWidget *CreateUnit(int Index) = 0;
    // The title band, drawn again when it is next painted.
    void DrawTitle();
    QWidget *Unit(int Index) const;
    const QList<QWidget *> &Units() const { return FUnits; }
    // Replaces the units by Count new ones; the grid is laid out later.
    void CreateItems(int Count);

    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void RemoveItems();
    void GridLayout();

    GridShape FShape;
    TKivoImage *FImg_Title = nullptr;
    QLabel *FLbl_Title = nullptr;
    QGridLayout *FGrid = nullptr;
    QList<QWidget *> FUnits;
};

// ---------------------------------------------------------------- outputs

class TKivo_IOTCtrl_Out_Unit : public TKivoBitBtn
{
    Q_OBJECT
public:
    explicit TKivo_IOTCtrl_Out_Unit(QWidget *parent = nullptr);
    bool State() const { return FState; }
    void SetState(bool value);

    QPixmap FPic_Out_ON;
    QPixmap FPic_Out_OFF;

private:
    bool FState = false;
};

class TKivo_IOTCtrl_Out : public TKivoIOPanel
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

    explicit TKivo_IOTCtrl_Out(QWidget *parent = nullptr);

    void Init(const QPixmap &Pic_Out_ON, const QPixmap &Pic_Out_OFF, const QPixmap &Pic_Out_AllOn,
              const QPixmap &Pic_Out_AllOFF, const QPixmap &Pic_Out_AllNot);
    void AllON();
    void AllOFF();
    // The output button at Index, or null outside 0 .. ItemsCount() - 1.
    TKivo_IOTCtrl_Out_Unit *FGet(int Index) const;

    QPixmap Pic_Out_ON() const { return FPic_Out_ON; }
    QPixmap Pic_Out_OFF() const { return FPic_Out_OFF; }
    QLabel *CtrlLabel() const { return FLbl_Ctrl; }
    TKivoBitBtn *CtrlOnButton() const { return FBtn_Ctrl_ON; }
    TKivoBitBtn *CtrlOffButton() const { return FBtn_Ctrl_OFF; }
    TKivoBitBtn *CtrlNotButton() const { return FBtn_Ctrl_NOT; }

signals:
    void OnOutClick(QObject *Sender);
    void OnOutCtrlClick(QObject *Sender);

protected:
    QWidget *CreateUnit(int Index) override;
    void PaintTitle(QImage &canvas) override;

private:
    TKivoBitBtn *makeCtrlButton(int left, const char *key, int tag);

    QPixmap FPic_Out_ON;
    QPixmap FPic_Out_OFF;
    QLabel *FLbl_Ctrl = nullptr;
    TKivoBitBtn *FBtn_Ctrl_ON = nullptr;
    TKivoBitBtn *FBtn_Ctrl_OFF = nullptr;
    TKivoBitBtn *FBtn_Ctrl_NOT = nullptr;
};

// ---------------------------------------------------------------- inputs

class TKivo_IOTCtrl_In_Unit : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    static constexpr int PictureSize = 40;

    explicit TKivo_IOTCtrl_In_Unit(QWidget *parent = nullptr);
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }
    bool State() const { return FState; }
    void SetState(bool value);
    void SetName(const QString &Name);

    QLabel *NameLabel() const { return FLbl_Info; }
    TKivoImage *StateImage() const { return FImg_State; }

    QPixmap FPic_In_ON;
    QPixmap FPic_In_OFF;

private:
    QLabel *FLbl_Info = nullptr;
    TKivoImage *FImg_State = nullptr;
    bool FState = false;
    int FTag = 0;
};

class TKivo_IOTCtrl_In : public TKivoIOPanel
{
    Q_OBJECT
public:
    static constexpr int UnitSize = 60;
    static constexpr int InitCount = 4;

    explicit TKivo_IOTCtrl_In(QWidget *parent = nullptr);

    void Init(const QPixmap &Pic_In_ON, const QPixmap &Pic_In_OFF);
    // The indicator at Index, or null outside 0 .. ItemsCount() - 1.
    TKivo_IOTCtrl_In_Unit *FGet(int Index) const;

    QPixmap Pic_In_ON() const { return FPic_In_ON; }
    QPixmap Pic_In_OFF() const { return FPic_In_OFF; }
    // The "watch inputs" switch at the right end of the title band; the
    // window decides what it does and when it may be used.
    QCheckBox *WatchBox() const { return chk_WatchInputs; }

protected:
    QWidget *CreateUnit(int Index) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeWatchBox();

    QPixmap FPic_In_ON;
    QPixmap FPic_In_OFF;
    QCheckBox *chk_WatchInputs = nullptr;
};

// ---------------------------------------------------------------- PWM

// A slider that reports the raw mouse events; the PWM strip sends a duty only
// when the mouse button is released, never while dragging or from the keyboard.
class TMyTrackBar : public QSlider
{
    Q_OBJECT
public:
    explicit TMyTrackBar(QWidget *parent = nullptr);

signals:
    void OnMouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void OnMouseUp(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void OnMouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

class TKivo_IOTCtrl_PWM_Unit : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    static constexpr int UnitWidth = 240;
    static constexpr int UnitHeight = 113;
    static constexpr int InitPosition = 10;
    static constexpr int PresetIndex = 4;
    static constexpr int FrequencyMaxLength = 5;
    // The preset list of the frequency box, in list order.
    static const QStringList &Presets();

    explicit TKivo_IOTCtrl_PWM_Unit(QWidget *parent = nullptr);
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }
    int Frequency() const { return FFrequency; }
    void SetFrequency(int value);
    int Percentage() const { return FPercentage; }
    void SetPercentage(int value);
    void SetName(const QString &Name);
    // Where a frequency text that is no number is reported; without one a
    // critical message box shows it.
    void SetDialogs(Dialogs *dialogs) { FDialogs = dialogs; }

    TMyTrackBar *TrackBar() const { return Ftrckbr_Percentage; }
    QLabel *NameLabel() const { return Flbl_Name; }
    QLabel *PercentageLabel() const { return Flbl_Percentage; }
    QLabel *FrequencyLabel() const { return Flbl_Frequency; }
    QComboBox *FrequencyBox() const { return Fcbb_Frequency; }
    TKivoBitBtn *FrequencyButton() const { return Fbtn_Frequency; }

signals:
    void OnPercentageMouseUp(QObject *Sender, int Position);
    void OnFrequencyClick(QObject *Sender, int Frequency);

private:
    void describeControls();
    void showPercentage(int position);
    void frequencyClick();

    int FFrequency = 0;
    int FPercentage = 0;
    TMyTrackBar *Ftrckbr_Percentage = nullptr;
    QLabel *Flbl_Name = nullptr;
    QLabel *Flbl_Percentage = nullptr;
    QComboBox *Fcbb_Frequency = nullptr;
    TKivoBitBtn *Fbtn_Frequency = nullptr;
    QLabel *Flbl_Frequency = nullptr;
    Dialogs *FDialogs = nullptr;
    int FTag = 0;
};

class TKivo_IOTCtrl_PWM : public TKivoIOPanel
{
    Q_OBJECT
public:
    static constexpr int InitCount = 2;

    explicit TKivo_IOTCtrl_PWM(QWidget *parent = nullptr);

    // The strip at Index, or null outside 0 .. ItemsCount() - 1.
    TKivo_IOTCtrl_PWM_Unit *FGet(int Index) const;
    // Used by every strip, present and future, for its conversion errors.
    void SetDialogs(Dialogs *dialogs);

signals:
    void OnPercentageMouseUp(QObject *Sender, int Position);
    void OnFrequencyClick(QObject *Sender, int Frequency);

protected:
    QWidget *CreateUnit(int Index) override;

private:
    Dialogs *FDialogs = nullptr;
};

// ---------------------------------------------------------------- counts strip

// Where the user types the new resource counts. The range checks belong to the
// receiver of OnConfigClick; a text that is no number raises nothing.
class TKivo_IOTCtrl_Config : public QFrame
{
    Q_OBJECT
public:
    static constexpr int EditTop = 32;
    static constexpr int EditHeight = 21;
    static constexpr int EditWidth = 85;
    static constexpr int LabelWidth = 80;
    static constexpr int LabelMaxWidth = 100;

    explicit TKivo_IOTCtrl_Config(QWidget *parent = nullptr);
    // Nothing to redraw: the strip has a plain background.
    void SizeChange() {}

    TLabeledEdit *LblEdt_In = nullptr;
    TLabeledEdit *LblEdt_Out = nullptr;
    TLabeledEdit *LblEdt_PWM = nullptr;
    TKivoBitBtn *Btn_Config = nullptr;

signals:
    void OnConfigClick(QObject *Sender, int InCount, int OutCount, int PWMCount);

private:
    TLabeledEdit *makeEdit(int left, const char *key, const QString &text);
    void configClick();
};
