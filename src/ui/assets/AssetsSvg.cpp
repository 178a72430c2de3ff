#include "assets/AssetSource.h"

// The pictures as vector art in the program's resources, rendered at run
// time at the size and ratio asked for.

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

// Outside any namespace: the resource's init function is a global one.
static void initAssetResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(tarvex_assets);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

QString assetPath(const QString &name)
{
    return QStringLiteral(":/assets/%1.svg").arg(name);
}

// The blue the pictures are drawn in, as their files write it.
constexpr QLatin1StringView DrawnAccent("#185899");

QImage renderWith(QSvgRenderer &renderer, const QSize &size, qreal ratio)
{
    if (!renderer.isValid() || size.isEmpty() || !(ratio > 0))
        return QImage();
    const QSize device(qRound(size.width() * ratio), qRound(size.height() * ratio));
    QImage image(device, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), image.deviceIndependentSize()));
    return image;
}

} // namespace

QImage AssetSource::render(const QString &name, const QSize &size, qreal ratio)
{
    initAssetResources();
    QSvgRenderer renderer(assetPath(name));
    return renderWith(renderer, size, ratio);
}

QImage AssetSource::renderAtDrawnSize(const QString &name, qreal ratio, QSize *drawnSize)
{
    // One parse gives the drawn size and the picture.
    initAssetResources();
    QSvgRenderer renderer(assetPath(name));
    if (!renderer.isValid())
        return QImage();
    *drawnSize = renderer.defaultSize();
    return renderWith(renderer, *drawnSize, ratio);
}

QSize AssetSource::drawnSize(const QString &name)
{
    initAssetResources();
    QSvgRenderer renderer(assetPath(name));
    return renderer.isValid() ? renderer.defaultSize() : QSize();
}

QImage AssetSource::renderInAccent(const QString &name, const QSize &size, qreal ratio, const QColor &accent)
{
    initAssetResources();
    QFile file(assetPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    QString svg = QString::fromUtf8(file.readAll());
    svg.replace(DrawnAccent, accent.name(), Qt::CaseInsensitive);
    QSvgRenderer renderer(svg.toUtf8());
    return renderWith(renderer, size, ratio);
}
