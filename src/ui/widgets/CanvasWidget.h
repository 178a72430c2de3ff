#pragma once
// Painted backgrounds: a one-pixel outline around a flat fill, and dotted
// separators. Cards and panels draw these on an image control that fills them.
// Canvases hold the device pixels of the screen (device pixel ratio), so the
// lines stay one logical pixel wide and sharp at any scale.

#include "widgets/ColorScheme.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QPainter;

// An image control: a widget showing its own canvas, which the drawing
// routines paint on, and a picture above it. The canvas is recreated at the
// widget's size and device pixel ratio on demand.
class CanvasWidget : public QWidget
{
    Q_OBJECT
public:
    using CanvasDrawer = std::function<void(QImage &canvas)>;
    // Draws in logical pixels on whatever the painter paints on.
    using PainterDrawer = std::function<void(QPainter &painter)>;

    explicit CanvasWidget(QWidget *parent = nullptr);

    // With a drawer the canvas is drawn when it is next painted or looked
    // at, and again after invalidateCanvas() or a change of size or ratio:
    // the many resizes of a start or a layout draw it once.
    void setCanvasDrawer(CanvasDrawer drawer);
    // A drawer for large, plain drawings such as frames: it paints straight
    // onto the window whenever the widget is painted, so no copy of the
    // widget's pixels is kept; canvas() draws one only for whoever asks.
    void setPainterDrawer(PainterDrawer drawer);
    void invalidateCanvas();
    QImage &canvas();
    // A fresh transparent canvas of the widget's current size, repainted.
    QImage &newCanvas();
    // The same without asking for a repaint, for a canvas drawn while the
    // widget paints itself.
    QImage &blankCanvas();
    // A picture drawn at its logical size (its pixels over its device pixel
    // ratio): a picture file of the user's is drawn as given.
    void setPicture(const QPixmap &picture);
    QPixmap picture() const { return m_picture; }

signals:
    void clicked();
    // The widget went to a screen of another device pixel ratio than its
    // canvas was drawn for: whoever draws on it should draw again.
    void canvasRatioChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void drawStaleCanvas();

    QImage m_canvas;
    QPixmap m_picture;
    CanvasDrawer m_drawer;
    PainterDrawer m_painterDrawer;
    bool m_canvasStale = false;
};

// A list of same-sized pictures, owned by the window that fills it.
using PixmapList = QList<QPixmap>;

// Outline (0,0)-(right,bottom) in pen, interior filled; logical pixels.
void drawSectionFrame(QPainter &painter, int right, int bottom, const QColor &fill, const QColor &pen);
void drawSectionFrame(QImage &image, int right, int bottom, const QColor &fill, const QColor &pen);
void drawSectionFrame(CanvasWidget *image, int right, int bottom, const QColor &fill, const QColor &pen);
// Dotted line from (x1,y1) to (x2,y2), the end point excluded: one pixel in
// three along the longer axis.
void drawDotLine(QPainter &painter, int x1, int y1, int x2, int y2, const QColor &pen);
void drawDotLine(QImage &image, int x1, int y1, int x2, int y2, const QColor &pen);
void drawDotLine(CanvasWidget *image, int x1, int y1, int x2, int y2, const QColor &pen);
// Picture Index of the list with its top-left pixel's colour made transparent.
QPixmap imgListBitmap(const PixmapList &list, int index);
