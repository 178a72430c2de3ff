/*
 * Paints the page in layers: white over everything, a one-pixel line at y 600, then the band over
 * the top 305 rows. The white must come first, as it would cover the others.
 */
#include "windows/WelcomeBackground.h"

#include "windows/WelcomeWindow.h"

#include <QPainter>

namespace {

constexpr int BandHeight = 305;
constexpr int LineY = 600;
const QColor BandColor(245, 249, 252);

} // namespace

WelcomeBackground::WelcomeBackground(QWidget *parent) : QWidget(parent)
{
}

void WelcomeBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QPen(WelcomeWindow::LinkColor, 1));
    painter.drawLine(0, LineY, width(), LineY);
    painter.fillRect(QRect(0, 0, width(), BandHeight), BandColor);
}
