#pragma once
// The ground of the output, input and PWM panels: a titled panel holding a
// number of like units in a grid.

#include "widgets/CanvasWidget.h"

#include <QFrame>
#include <QLabel>
#include <QList>
#include <QSize>

class QGridLayout;

// Built for a count, rebuilt on a count change, as many columns as its width
// holds, and as high as its rows need (reported by heightChanged). A grid
// layout with fixed margins and spacing places the units. The height follows
// the count alone: units are made once the panel shows, or once one of them
// is asked for, so a window that is built before it is shown makes them once.
class IoPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int Spacing = 20;
    static constexpr int TitleHeight = 26;
    static constexpr int LeftMargin = 10;

    int itemsCount() const { return m_count; }
    void setItemsCount(int value);
    void sizeChange();

    CanvasWidget *titleImage() const { return m_imgTitle; }
    QLabel *titleLabel() const { return m_lblTitle; }

signals:
    // The panel took the height its rows need now.
    void heightChanged(int height);
    // New units were made; they joined the end of the focus chain.
    void unitsBuilt();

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
    // The unit at Index, made first if the units wait to be made; null
    // outside 0 .. itemsCount() - 1.
    QWidget *unit(int index);
    // The units made so far: none while they wait.
    const QList<QWidget *> &units() const { return m_units; }
    // Replaces the units by Count new ones, made now if the panel is shown
    // and otherwise when it shows or a unit is asked for; the grid is laid
    // out later.
    void createItems(int count);

    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void removeItems();
    void buildUnits();
    // Makes the units that wait and places them in the grid last laid out.
    void buildWaitingUnits();
    void gridLayout();
    void placeUnits();

    GridShape m_shape;
    CanvasWidget *m_imgTitle = nullptr;
    QLabel *m_lblTitle = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_units;
    int m_count = 0;
    bool m_unitsWaiting = false;
    // The columns of the last layout; 0 when the width held none.
    int m_columns = 0;
};
