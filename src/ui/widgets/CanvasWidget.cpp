/*
 * Paints a widget from a cached image, from a drawer that paints straight onto the window, or from
 * both a canvas and a picture on top. Invalidating just marks the canvas and asks for a repaint;
 * the drawing happens later, in paintEvent or when canvas() is called. Without a drawer the canvas
 * belongs to whoever draws on it, and is replaced when that caller asks for a new or blank one.
 * The free functions below draw frames, dotted lines and keyed list pictures in logical pixels.
 */
#include "CanvasWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstdlib>

CanvasWidget::CanvasWidget(QWidget *parent) : QWidget(parent)
{
}

void CanvasWidget::setCanvasDrawer(CanvasDrawer drawer)
{
    // The two kinds of drawer exclude each other; setting one clears the other.
    m_painterDrawer = nullptr;
    m_drawer = std::move(drawer);
    invalidateCanvas();
}

void CanvasWidget::setPainterDrawer(PainterDrawer drawer)
{
    m_drawer = nullptr;
    m_painterDrawer = std::move(drawer);
    // Frees the cached pixels, which painting no longer needs with this kind of drawer.
    m_canvas = QImage();
    invalidateCanvas();
}

void CanvasWidget::invalidateCanvas()
{
    m_canvasStale = true;
    update();
}

QImage &CanvasWidget::canvas()
{
    // Brings the canvas up to date before handing it out. With no drawer set it comes back as it
    // is, and is a null image if none was ever made.
    drawStaleCanvas();
    return m_canvas;
}

void CanvasWidget::drawStaleCanvas()
{
    if (!m_drawer && !m_painterDrawer)
        return;
    const qreal ratio = devicePixelRatioF();
    // The size test multiplies just as blankCanvas() does, so both round alike: 101 pixels at
    // ratio 1.25 give 126 in either place, and a fractional ratio does not cause a redraw at every
    // paint.
    if (!m_canvasStale && !m_canvas.isNull() && qFuzzyCompare(m_canvas.devicePixelRatio(), ratio)
        && m_canvas.size() == size() * ratio)
        return;
    // Cleared before drawing, so that an invalidateCanvas() from inside the drawer is not lost.
    m_canvasStale = false;
    if (m_drawer) {
        m_drawer(blankCanvas());
        return;
    }
    QPainter painter(&blankCanvas());
    m_painterDrawer(painter);
}

QImage &CanvasWidget::newCanvas()
{
    blankCanvas();
    // update() schedules the paint for later, so the caller can still draw on the returned canvas
    // before it is shown.
    update();
    return m_canvas;
}

QImage &CanvasWidget::blankCanvas()
{
    const qreal ratio = devicePixelRatioF();
    m_canvas = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    m_canvas.setDevicePixelRatio(ratio);
    // A new QImage has undefined contents, so it must be cleared before anything is drawn.
    m_canvas.fill(Qt::transparent);
    return m_canvas;
}

void CanvasWidget::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

bool CanvasWidget::event(QEvent *event)
{
    // Qt tells every widget of a window that moved to another screen this
    // way; a canvas blown up to the new ratio would look soft.
    if (event->type() == QEvent::ScreenChangeInternal && !m_canvas.isNull()
        && !qFuzzyCompare(m_canvas.devicePixelRatio(), devicePixelRatioF())) {
        // With a drawer a repaint is enough, as drawStaleCanvas() sees the different ratio and
        // draws anew. Without one the content can come only from outside, hence the signal.
        if (m_drawer || m_painterDrawer)
            update();
        else
            emit canvasRatioChanged();
    }
    return QWidget::event(event);
}

void CanvasWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_painterDrawer) {
        m_painterDrawer(p);
    } else {
        drawStaleCanvas();
        if (!m_canvas.isNull())
            p.drawImage(0, 0, m_canvas);
    }
    if (!m_picture.isNull())
        p.drawPixmap(0, 0, m_picture);
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the widget and released outside does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void drawSectionFrame(QImage &image, int right, int bottom, const QColor &fill, const QColor &pen)
{
    if (image.isNull())
        return;
    QPainter p(&image);
    drawSectionFrame(p, right, bottom, fill, pen);
}

// Right and bottom are the last pixels covered, not a width and height: 99 and 49 frame an area of
// 100 x 50, with the fill running from (1,1) to (98,48). Below 2 there is no room for an interior
// and just the outline is drawn.
void drawSectionFrame(QPainter &p, int right, int bottom, const QColor &fill, const QColor &pen)
{
    // Interior first, then the outline on the outermost pixels; rectangles
    // of whole logical pixels cover whole device pixels at any ratio.
    if (right > 1 && bottom > 1)
        p.fillRect(QRect(QPoint(1, 1), QPoint(right - 1, bottom - 1)), fill);
    if (right < 0 || bottom < 0)
        return;
    p.fillRect(QRect(0, 0, right + 1, 1), pen);
    p.fillRect(QRect(0, bottom, right + 1, 1), pen);
    p.fillRect(QRect(0, 0, 1, bottom + 1), pen);
    p.fillRect(QRect(right, 0, 1, bottom + 1), pen);
}

void drawSectionFrame(CanvasWidget *image, int right, int bottom, const QColor &fill, const QColor &pen)
{
    drawSectionFrame(image->canvas(), right, bottom, fill, pen);
    image->update();
}

void drawDotLine(QImage &image, int x1, int y1, int x2, int y2, const QColor &pen)
{
    if (image.isNull())
        return;
    QPainter p(&image);
    drawDotLine(p, x1, y1, x2, y2, pen);
}

void drawDotLine(QPainter &p, int x1, int y1, int x2, int y2, const QColor &pen)
{
    // The end point is not part of the line.
    const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    if (steps < 1)
        return;
    // Each dot a whole logical pixel, so it covers whole device pixels.
    QVarLengthArray<QRect, 512> dots;
    // From (0,0) to (10,4) there are 10 steps; i runs 0, 3, 6, 9 and sets dots at (0,0), (3,1),
    // (6,2) and (9,4).
    for (int i = 0; i < steps; i += 3) {
        const int x = x1 + int(std::lround(double(i) * (x2 - x1) / steps));
        const int y = y1 + int(std::lround(double(i) * (y2 - y1) / steps));
        dots.append(QRect(x, y, 1, 1));
    }
    // The caller's painter gets its hint, pen and brush back from restore().
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(pen);
    p.drawRects(dots.constData(), int(dots.size()));
    p.restore();
}

void drawDotLine(CanvasWidget *image, int x1, int y1, int x2, int y2, const QColor &pen)
{
    drawDotLine(image->canvas(), x1, y1, x2, y2, pen);
    image->update();
}

QPixmap imgListBitmap(const PixmapList &list, int index)
{
    if (index < 0 || index >= list.size())
        return QPixmap();
    const QPixmap &picture = list.at(index);
    // This format stores plain 32-bit QRgb values, which the comparison and the scan line cast
    // below rely on.
    QImage img = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    if (img.isNull())
        return QPixmap();
    img.setDevicePixelRatio(picture.devicePixelRatio());
    const QRgb key = img.pixel(0, 0);
    // A corner that is already partly or fully transparent means there is no colour to key out,
    // and the picture stays as it is. Otherwise each pixel of exactly that colour is cleared,
    // inside the picture as well as around it.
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
