#pragma once
// Painted backgrounds: a one-pixel outline around a flat fill, and dotted
// separators. Cards and panels draw these on an image control that fills them.

#include "widgets/ColorScheme.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QWidget>

// An image control: a widget showing its own canvas, which the drawing
// routines paint on. The canvas is recreated at the widget's size on demand.
class TKivoImage : public QWidget
{
    Q_OBJECT
public:
    explicit TKivoImage(QWidget *parent = nullptr);

    QImage &canvas() { return m_canvas; }
    // A fresh canvas of the widget's current size.
    QImage &newCanvas();
    void setPicture(const QPixmap &picture);
    QPixmap picture() const { return m_picture; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_canvas;
    QPixmap m_picture;
};

// The typeface the cards and panels name ("微软雅黑"; the application maps it
// to an installed CJK sans-serif), at a point size.
QFont CardFont(int pointSize, bool bold = false);

// A list of same-sized pictures, owned by the window that fills it.
using TImageList = QList<QPixmap>;

// Outline (0,0)-(right,bottom) in pen, interior filled.
void DrawFrame(QImage &image, int right, int bottom, const QColor &fill, const QColor &pen);
void DrawFrame(TKivoImage *image, int right, int bottom, const QColor &fill, const QColor &pen);
// Dotted line from (x1,y1) to (x2,y2), the end point excluded.
void DrawDotLine(QImage &image, int x1, int y1, int x2, int y2, const QColor &pen);
void DrawDotLine(TKivoImage *image, int x1, int y1, int x2, int y2, const QColor &pen);
// Picture Index of the list with its top-left pixel's colour made transparent.
QPixmap ImgListBitmap(const TImageList &list, int index);
