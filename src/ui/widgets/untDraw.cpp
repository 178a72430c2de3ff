/*
 * Draws frames and dotted lines into an image that a widget shows. A caller gets a canvas from
 * newCanvas(), then hands the widget or the image to the drawing functions; the widget overloads
 * forward to the image ones and schedule a repaint. paintEvent() puts the picture, if set, over
 * the canvas. Until newCanvas() has run the canvas is null and drawing on it does nothing.
 */
#include "untDraw.h"

#include <QMouseEvent>
#include <QPainter>

TKivoImage::TKivoImage(QWidget *parent) : QWidget(parent)
{
}

QImage &TKivoImage::newCanvas()
{
    // Replaces the old image, so earlier drawing is gone; after a resize the caller has to ask for
    // a new canvas and draw again.
    m_canvas = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_canvas.fill(Qt::transparent);
    update();
    return m_canvas;
}

void TKivoImage::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

void TKivoImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_canvas.isNull())
        p.drawImage(0, 0, m_canvas);
    if (!m_picture.isNull())
        p.drawPixmap(0, 0, m_picture);
}

void TKivoImage::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the widget is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

QFont CardFont(int pointSize, bool bold)
{
    QFont f(QString::fromUtf8("微软雅黑"));
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

// right and bottom are the last pixels drawn, not a size: 99 and 49 need an image of 100 by 50,
// filled from 1 to 98 and 1 to 48.
void DrawFrame(QImage &image, int right, int bottom, const QColor &fill, const QColor &pen)
{
    if (image.isNull())
        return;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Interior first, then the outline on the outermost pixels.
    if (right > 1 && bottom > 1)
        p.fillRect(QRect(QPoint(1, 1), QPoint(right - 1, bottom - 1)), fill);
    p.setPen(QPen(pen, 1, Qt::SolidLine));
    const QPoint corners[5] = {{0, 0}, {right, 0}, {right, bottom}, {0, bottom}, {0, 0}};
    p.drawPolyline(corners, 5);
}

void DrawFrame(TKivoImage *image, int right, int bottom, const QColor &fill, const QColor &pen)
{
    DrawFrame(image->canvas(), right, bottom, fill, pen);
    image->update();
}

void DrawDotLine(QImage &image, int x1, int y1, int x2, int y2, const QColor &pen)
{
    if (image.isNull())
        return;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(pen, 1, Qt::DotLine));
    // The end point is not part of the line.
    const QLineF line(x1, y1, x2, y2);
    if (line.length() < 1)
        return;
    // From (0,0) to (10,0) the length is 10, so the line stops at 9/10 of it, on (9,0).
    p.drawLine(line.pointAt(0), line.pointAt((line.length() - 1) / line.length()));
}

void DrawDotLine(TKivoImage *image, int x1, int y1, int x2, int y2, const QColor &pen)
{
    DrawDotLine(image->canvas(), x1, y1, x2, y2, pen);
    image->update();
}

QPixmap ImgListBitmap(const TImageList &list, int index)
{
    if (index < 0 || index >= list.size())
        return QPixmap();
    QImage img = list.at(index).toImage().convertToFormat(QImage::Format_ARGB32);
    if (img.isNull())
        return QPixmap();
    // Copied before the loop, which clears pixel (0,0) too. A corner that is not fully opaque
    // leaves the picture as it is.
    const QRgb key = img.pixel(0, 0);
    if (qAlpha(key) == 255) {
        for (int y = 0; y < img.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                if (line[x] == key)
                    line[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    return QPixmap::fromImage(img);
}
