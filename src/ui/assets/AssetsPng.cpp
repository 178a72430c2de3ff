#include "assets/AssetSource.h"

// The pictures as the build rendered them from the vector art, at ratio 1
// (NAME.png) and 2 (NAME@2x.png): for builds without Qt Svg. Other sizes and
// ratios are scaled from the nearer of the two.

#include <QImageReader>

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

QString assetPath(const QString &name, bool doubled)
{
    return QStringLiteral(":/assets/%1%2.png").arg(name, doubled ? QStringLiteral("@2x") : QString());
}

// The blue the pictures are drawn in, as their files write it.
constexpr QRgb DrawnAccent = 0x185899;

QImage readRendered(const QString &name, bool doubled)
{
    initAssetResources();
    QImage image(assetPath(name, doubled));
    if (image.isNull())
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage renderAsset(const QString &name, const QSize &size, qreal ratio)
{
    if (size.isEmpty() || !(ratio > 0))
        return QImage();
    const QSize device(qRound(size.width() * ratio), qRound(size.height() * ratio));
    QImage source = readRendered(name, ratio > 1.0);
    if (source.isNull())
        return source;
    if (source.size() != device)
        source = source.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    source.setDevicePixelRatio(ratio);
    return source;
}

// The pictures draw their accent in one blue, often over white: a pixel
// that is the blue, or the blue blended into white (edges, thin strokes),
// takes the accent blended the same way; its coverage (alpha) is kept.
QImage recoloured(const QImage &image, const QColor &accent)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const double blue[3] = {double(qRed(DrawnAccent)), double(qGreen(DrawnAccent)), double(qBlue(DrawnAccent))};
    const double to[3] = {double(accent.red()), double(accent.green()), double(accent.blue())};
    double span = 0;
    for (double b : blue)
        span += (b - 255) * (b - 255);
    // How far from the blue-to-white line a pixel may lie and still count.
    constexpr double Tolerance = 24.0 * 24.0;
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) == 0)
                continue;
            const double c[3] = {double(qRed(p)), double(qGreen(p)), double(qBlue(p))};
            double t = 0;
            for (int i = 0; i < 3; ++i)
                t += (c[i] - 255) * (blue[i] - 255);
            t = qBound(0.0, t / span, 1.0);
            double off = 0;
            for (int i = 0; i < 3; ++i) {
                const double d = c[i] - (255 + t * (blue[i] - 255));
                off += d * d;
            }
            if (t < 0.05 || off > Tolerance)
                continue;
            // The blue's share moves to the accent; what else the pixel
            // holds stays, so the drawn blue itself gives the very pixels.
            const auto moved = [&](int i) { return qBound(0, qRound(c[i] + t * (to[i] - blue[i])), 255); };
            line[x] = qRgba(moved(0), moved(1), moved(2), qAlpha(p));
        }
    }
    out = out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

} // namespace

QImage AssetSource::render(const QString &name, const QSize &size, qreal ratio)
{
    return renderAsset(name, size, ratio);
}

QImage AssetSource::renderAtDrawnSize(const QString &name, qreal ratio, QSize *size)
{
    *size = drawnSize(name);
    return size->isEmpty() ? QImage() : renderAsset(name, *size, ratio);
}

QSize AssetSource::drawnSize(const QString &name)
{
    initAssetResources();
    QImageReader reader(assetPath(name, false));
    return reader.canRead() ? reader.size() : QSize();
}

QImage AssetSource::renderInAccent(const QString &name, const QSize &size, qreal ratio, const QColor &accent)
{
    const QImage image = renderAsset(name, size, ratio);
    return image.isNull() ? image : recoloured(image, accent);
}

QImage AssetSource::renderVector(const QString &name, const QSize &size, qreal ratio)
{
    // This build has no vector art: its renderings are all there is.
    return render(name, size, ratio);
}
