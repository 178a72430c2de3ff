#pragma once
// The panels of the I/O control area: output buttons, input indicators and
// PWM channel strips, each a grid that rebuilds on a count change and reports
// its new height, plus the strip where the user types new resource counts.
// None of them talks to the device: clicks go up as signals and the reply
// handling writes states back through the properties.

#include "widgets/Controls.h"
#include "widgets/CanvasWidget.h"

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
int panelTag(const QObject *sender);

// Push button with a glyph left of its caption and a Tag.
class GlyphButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
public:
    explicit GlyphButton(QWidget *parent = nullptr);
    int tag() const { return m_tag; }
    void setTag(int value) { m_tag = value; }
    QPixmap glyph() const { return m_glyph; }
    void setGlyph(const QPixmap &glyph);

private:
    int m_tag = 0;
    QPixmap m_glyph;
};

// ---------------------------------------------------------------- panel base

// A titled panel holding a number of like units in a grid: built for a count,
// rebuilt on a count change, as many columns as its width holds, and as high
// as its rows need (reported by onDynamicHeight). A grid layout with fixed
// margins and spacing places the units.
class IoPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int Spacing = 20;
    static constexpr int TitleHeight = 26;
    static constexpr int LeftMargin = 10;

    int itemsCount() const { return int(m_units.size()); }
    void setItemsCount(int value);
    void sizeChange();

    CanvasWidget *titleImage() const { return m_imgTitle; }
    QLabel *titleLabel() const { return m_lblTitle; }

signals:
    void onDynamicHeight(QObject *sender);

protected:
    // Where the units go: their size, the width the column count leaves
    // aside, the top of the first row and the space below the last one.
    struct GridShape
    {
        QSize unit;
        int widthReserve;
        int top;
        int bottom;
    };

    IoPanel(QWidget *parent, const GridShape &shape, int titleLeft, const char *titleKey);

    // Draws the title band on the title's canvas; panels with more to draw
    // add to it.
    virtual void paintTitle(QImage &canvas);

    // A new unit for channel Index (from 0), a child of this panel.
    virtual QWidget *createUnit(int index) = 0;
    // The title band, drawn again when it is next painted.
    void drawTitle();
    QWidget *unit(int index) const;
    const QList<QWidget *> &units() const { return m_units; }
    // Replaces the units by Count new ones; the grid is laid out later.
    void createItems(int count);

    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void removeItems();
    void gridLayout();

    GridShape m_shape;
    CanvasWidget *m_imgTitle = nullptr;
    QLabel *m_lblTitle = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_units;
};

// ---------------------------------------------------------------- outputs

class OutputButton : public GlyphButton
{
    Q_OBJECT
public:
    explicit OutputButton(QWidget *parent = nullptr);
    bool state() const { return m_state; }
    void setState(bool value);

    QPixmap m_picOutOn;
    QPixmap m_picOutOff;

private:
    bool m_state = false;
};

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

    explicit OutputPanel(QWidget *parent = nullptr);

    void init(const QPixmap &picOutOn, const QPixmap &picOutOff, const QPixmap &picOutAllOn,
              const QPixmap &picOutAllOff, const QPixmap &picOutAllNot);
    void allOn();
    void allOff();
    // The output button at Index, or null outside 0 .. itemsCount() - 1.
    OutputButton *fGet(int index) const;

    QPixmap picOutOn() const { return m_picOutOn; }
    QPixmap picOutOff() const { return m_picOutOff; }
    QLabel *ctrlLabel() const { return m_lblCtrl; }
    GlyphButton *ctrlOnButton() const { return m_btnCtrlOn; }
    GlyphButton *ctrlOffButton() const { return m_btnCtrlOff; }
    GlyphButton *ctrlNotButton() const { return m_btnCtrlNot; }

signals:
    void onOutClick(QObject *sender);
    void onOutCtrlClick(QObject *sender);

protected:
    QWidget *createUnit(int index) override;
    void paintTitle(QImage &canvas) override;

private:
    GlyphButton *makeCtrlButton(int left, const char *key, int tag);

    QPixmap m_picOutOn;
    QPixmap m_picOutOff;
    QLabel *m_lblCtrl = nullptr;
    GlyphButton *m_btnCtrlOn = nullptr;
    GlyphButton *m_btnCtrlOff = nullptr;
    GlyphButton *m_btnCtrlNot = nullptr;
};

// ---------------------------------------------------------------- inputs

class InputIndicator : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
public:
    static constexpr int PictureSize = 40;

    explicit InputIndicator(QWidget *parent = nullptr);
    int tag() const { return m_tag; }
    void setTag(int value) { m_tag = value; }
    bool state() const { return m_state; }
    void setState(bool value);
    void setName(const QString &name);

    QLabel *nameLabel() const { return m_lblInfo; }
    CanvasWidget *stateImage() const { return m_imgState; }

    QPixmap m_picInOn;
    QPixmap m_picInOff;

private:
    QLabel *m_lblInfo = nullptr;
    CanvasWidget *m_imgState = nullptr;
    bool m_state = false;
    int m_tag = 0;
};

class InputPanel : public IoPanel
{
    Q_OBJECT
public:
    static constexpr int UnitSize = 60;
    static constexpr int InitCount = 4;

    explicit InputPanel(QWidget *parent = nullptr);

    void init(const QPixmap &picInOn, const QPixmap &picInOff);
    // The indicator at Index, or null outside 0 .. itemsCount() - 1.
    InputIndicator *fGet(int index) const;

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

// ---------------------------------------------------------------- PWM

// A slider that reports the raw mouse events; the PWM strip sends a duty only
// when the mouse button is released, never while dragging or from the keyboard.
class DutySlider : public QSlider
{
    Q_OBJECT
public:
    explicit DutySlider(QWidget *parent = nullptr);

signals:
    void onMouseDown(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void onMouseUp(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void onMouseMove(QObject *sender, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

class PwmChannelControl : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
public:
    static constexpr int UnitWidth = 240;
    static constexpr int UnitHeight = 113;
    static constexpr int InitPosition = 10;
    static constexpr int PresetIndex = 4;
    static constexpr int FrequencyMaxLength = 5;
    // The preset list of the frequency box, in list order.
    static const QStringList &presets();

    explicit PwmChannelControl(QWidget *parent = nullptr);
    int tag() const { return m_tag; }
    void setTag(int value) { m_tag = value; }
    int frequency() const { return m_frequency; }
    void setFrequency(int value);
    int percentage() const { return m_percentage; }
    void setPercentage(int value);
    void setName(const QString &name);
    // Where a frequency text that is no number is reported; without one a
    // critical message box shows it.
    void setDialogs(Dialogs *dialogs) { m_dialogs = dialogs; }

    DutySlider *trackBar() const { return m_dutySlider; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *percentageLabel() const { return m_percentageLabel; }
    QLabel *frequencyLabel() const { return m_frequencyLabel; }
    QComboBox *frequencyBox() const { return m_frequencyBox; }
    GlyphButton *frequencyButton() const { return m_frequencyButton; }

signals:
    void onPercentageMouseUp(QObject *sender, int position);
    void onFrequencyClick(QObject *sender, int frequency);

private:
    void describeControls();
    void showPercentage(int position);
    void frequencyClick();

    int m_frequency = 0;
    int m_percentage = 0;
    DutySlider *m_dutySlider = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_percentageLabel = nullptr;
    QComboBox *m_frequencyBox = nullptr;
    GlyphButton *m_frequencyButton = nullptr;
    QLabel *m_frequencyLabel = nullptr;
    Dialogs *m_dialogs = nullptr;
    int m_tag = 0;
};

class PwmPanel : public IoPanel
{
    Q_OBJECT
public:
    static constexpr int InitCount = 2;

    explicit PwmPanel(QWidget *parent = nullptr);

    // The strip at Index, or null outside 0 .. itemsCount() - 1.
    PwmChannelControl *fGet(int index) const;
    // Used by every strip, present and future, for its conversion errors.
    void setDialogs(Dialogs *dialogs);

signals:
    void onPercentageMouseUp(QObject *sender, int position);
    void onFrequencyClick(QObject *sender, int frequency);

protected:
    QWidget *createUnit(int index) override;

private:
    Dialogs *m_dialogs = nullptr;
};

// ---------------------------------------------------------------- counts strip

// Where the user types the new resource counts. The range checks belong to the
// receiver of onConfigClick; a text that is no number raises nothing.
class IoCountsPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int EditTop = 32;
    static constexpr int EditHeight = 21;
    static constexpr int EditWidth = 85;
    static constexpr int LabelWidth = 80;
    static constexpr int LabelMaxWidth = 100;

    explicit IoCountsPanel(QWidget *parent = nullptr);
    // Nothing to redraw: the strip has a plain background.
    void sizeChange() {}

    LabeledEdit *m_inputsEdit = nullptr;
    LabeledEdit *m_outputsEdit = nullptr;
    LabeledEdit *m_pwmEdit = nullptr;
    GlyphButton *m_applyButton = nullptr;

signals:
    void onConfigClick(QObject *sender, int inCount, int outCount, int pwmCount);

private:
    LabeledEdit *makeEdit(int left, const char *key, const QString &text);
    void configClick();
};
