/*
 * Calls the maker when the picture is first needed and keeps the result until setMaker or release
 * drops it.
 */
#include "windows/WelcomePicture.h"

#include <QPainter>

WelcomePicture::WelcomePicture(QWidget *parent) : QWidget(parent)
{
}

void WelcomePicture::setMaker(Maker maker)
{
    m_maker = std::move(maker);
    m_picture = QPixmap();
    m_made = false;
    update();
}

QPixmap WelcomePicture::picture()
{
    if (!m_made && m_maker) {
        // Set whatever the maker returns, so a null picture is not made again at every paint.
        m_made = true;
        m_picture = m_maker();
    }
    return m_picture;
}

void WelcomePicture::release()
{
    m_picture = QPixmap();
    m_made = false;
}

void WelcomePicture::paintEvent(QPaintEvent *)
{
    const QPixmap shown = picture();
    if (!shown.isNull())
        QPainter(this).drawPixmap(0, 0, shown);
}
