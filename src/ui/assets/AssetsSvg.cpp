#include "assets/AssetSource.h"

// The pictures as vector art in the program's resources, rendered at run
// time at the size and ratio asked for; at ratio 1 and the drawn size, read
// as the build rendered them with the same code.

#include "assets/DrawnPixels.h"

#include <QFile>
#include <QPainter>
#include <QResource>
#include <QSvgRenderer>

// Outside any namespace: the resource's init function is a global one.
static void initAssetResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(tarvex_assets);
        Q_INIT_RESOURCE(tarvex_drawn_assets);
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

QString drawnPath(const QString &name)
{
    return QStringLiteral(":/drawn/%1.pixels").arg(name);
}

// The build's rendering at ratio 1, as the resource holds it; empty when
// there is none.
QByteArrayView drawnBytes(const QString &name)
{
    const QResource drawn(drawnPath(name));
    if (!drawn.isValid() || drawn.compressionAlgorithm() != QResource::NoCompression)
        return QByteArrayView();
    return QByteArrayView(drawn.data(), drawn.size());
}

// That rendering (its pixels, nothing to decode), when it has the size asked
// for (any size when none is given); null otherwise.
QImage readDrawn(const QString &name, const QSize &size = QSize())
{
    const QByteArrayView bytes = drawnBytes(name);
    if (size.isValid() && DrawnPixels::sizeOf(bytes) != size)
        return QImage();
    return DrawnPixels::fromBytes(bytes);
}

} // namespace

QImage AssetSource::render(const QString &name, const QSize &size, qreal ratio)
{
    initAssetResources();
    if (ratio == 1.0 && !size.isEmpty()) {
        const QImage drawn = readDrawn(name, size);
        if (!drawn.isNull())
            return drawn;
    }
    return renderVector(name, size, ratio);
}

QImage AssetSource::renderVector(const QString &name, const QSize &size, qreal ratio)
{
    initAssetResources();
    QSvgRenderer renderer(assetPath(name));
    return renderWith(renderer, size, ratio);
}

QImage AssetSource::renderAtDrawnSize(const QString &name, qreal ratio, QSize *drawnSize)
{
    initAssetResources();
    if (ratio == 1.0) {
        const QImage drawn = readDrawn(name);
        if (!drawn.isNull()) {
            *drawnSize = drawn.size();
            return drawn;
        }
    }
    // One parse gives the drawn size and the picture.
    QSvgRenderer renderer(assetPath(name));
    if (!renderer.isValid())
        return QImage();
    *drawnSize = renderer.defaultSize();
    return renderWith(renderer, *drawnSize, ratio);
}

QSize AssetSource::drawnSize(const QString &name)
{
    initAssetResources();
    const QSize drawn = DrawnPixels::sizeOf(drawnBytes(name));
    if (drawn.isValid())
        return drawn;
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
