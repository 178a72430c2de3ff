/*
 * Renders an SVG from the program's resources into a transparent, premultiplied image; the
 * overloads without a size use the SVG's default size, and the pixmap ones convert the image.
 */
#include "assets/untAssets.h"

#include <QPainter>
#include <QSvgRenderer>

// Q_INIT_RESOURCE must not be used inside a namespace, so this stays a global function; the static
// makes it run once.
static void InitAssetResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(tarvex_assets);
        return true;
    }();
    Q_UNUSED(done);
}

static QString AssetPath(const QString &name)
{
    return QStringLiteral(":/assets/%1.svg").arg(name);
}

QImage AssetImage(const QString &name, const QSize &size)
{
    InitAssetResources();
    QSvgRenderer renderer(AssetPath(name));
    if (!renderer.isValid() || size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    renderer.render(&painter);
    return image;
}

QImage AssetImage(const QString &name)
{
    InitAssetResources();
    QSvgRenderer renderer(AssetPath(name));
    // The size is read only from a valid picture; the sized overload then parses the SVG again.
    return renderer.isValid() ? AssetImage(name, renderer.defaultSize()) : QImage();
}

QPixmap AssetPixmap(const QString &name, const QSize &size)
{
    return QPixmap::fromImage(AssetImage(name, size));
}

QPixmap AssetPixmap(const QString &name)
{
    return QPixmap::fromImage(AssetImage(name));
}
