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
// layout with fixed margins and spacing places the units.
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
    // The panel took the height its rows need now.
    void heightChanged(int height);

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
    virtual void paintTitle(QPainter &painter);

    // A new unit for channel Index (from 0), a child of this panel.
    virtual QWidget *createUnit(int index) = 0;
    // The title band, drawn again when it is next painted.
    void drawTitle();
    // The unit at Index, or null outside 0 .. itemsCount() - 1.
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
