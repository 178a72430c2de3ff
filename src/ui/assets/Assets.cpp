#include "assets/Assets.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmapCache>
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

qreal screensRatio()
{
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

struct PictureFile
{
    const char *file;
    const char *asset;
};

// The same pairs as the build's rendering step writes into img/.
constexpr PictureFile PictureFiles[] = {
    {"Welcom_cn.png", "banner_cn"},    {"StratHere1_cn.png", "start_cn"}, {"StratHere2_cn.png", "start_hot_cn"},
    {"Welcom_en.png", "banner_en"},    {"StratHere1_en.png", "start_en"}, {"StratHere2_en.png", "start_hot_en"},
};

} // namespace

namespace {

QImage renderAsset(QSvgRenderer &renderer, const QSize &size, qreal ratio)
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

// Names in the pixmap cache: at a given size, and at the drawn size, which
// is known only once the picture is parsed.
QString sizedKey(const QString &name, const QSize &size, qreal ratio)
{
    return QStringLiteral("tarvex-asset:%1:%2x%3@%4").arg(name).arg(size.width()).arg(size.height()).arg(ratio);
}

QString drawnSizeKey(const QString &name, qreal ratio)
{
    return QStringLiteral("tarvex-asset:%1@%2").arg(name).arg(ratio);
}

QPixmap keep(const QString &key, const QImage &image)
{
    const QPixmap picture = QPixmap::fromImage(image);
    if (!picture.isNull())
        QPixmapCache::insert(key, picture);
    return picture;
}

// The picture at its drawn size, shared by the calls with and without that size.
QPixmap keepAtDrawnSize(const QString &name, const QSize &size, qreal ratio, const QImage &image)
{
    const QPixmap picture = keep(sizedKey(name, size, ratio), image);
    if (!picture.isNull())
        QPixmapCache::insert(drawnSizeKey(name, ratio), picture);
    return picture;
}

} // namespace

QImage assetImage(const QString &name, const QSize &size, qreal ratio)
{
    initAssetResources();
    QSvgRenderer renderer(assetPath(name));
    return renderAsset(renderer, size, ratio);
}

QSize assetSize(const QString &name)
{
    initAssetResources();
    QSvgRenderer renderer(assetPath(name));
    return renderer.isValid() ? renderer.defaultSize() : QSize();
}

QImage assetImage(const QString &name)
{
    // One parse gives the drawn size and the picture.
    initAssetResources();
    QSvgRenderer renderer(assetPath(name));
    return renderer.isValid() ? renderAsset(renderer, renderer.defaultSize(), 1.0) : QImage();
}

QPixmap assetPixmap(const QString &name, const QSize &size, qreal ratio)
{
    const QString key = sizedKey(name, size, ratio);
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    return keep(key, assetImage(name, size, ratio));
}

QPixmap assetPixmap(const QString &name, const QSize &size)
{
    return assetPixmap(name, size, screensRatio());
}

QPixmap assetPixmap(const QString &name)
{
    const qreal ratio = screensRatio();
    const QString key = drawnSizeKey(name, ratio);
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    initAssetResources();
    QSvgRenderer renderer(assetPath(name));
    if (!renderer.isValid())
        return picture;
    return keepAtDrawnSize(name, renderer.defaultSize(), ratio, renderAsset(renderer, renderer.defaultSize(), ratio));
}

QPixmap accentAssetPixmap(const QString &name, const QSize &size, const QColor &accent)
{
    const qreal ratio = screensRatio();
    const QString key = QStringLiteral("tarvex-asset:%1:%2x%3@%4:%5")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio)
                            .arg(accent.name());
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    initAssetResources();
    QFile file(assetPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return picture;
    QString svg = QString::fromUtf8(file.readAll());
    svg.replace(DrawnAccent, accent.name(), Qt::CaseInsensitive);
    QSvgRenderer renderer(svg.toUtf8());
    picture = QPixmap::fromImage(renderAsset(renderer, size, ratio));
    if (!picture.isNull())
        QPixmapCache::insert(key, picture);
    return picture;
}

QString assetForPictureFile(const QString &fileName)
{
    for (const PictureFile &p : PictureFiles) {
        if (fileName.compare(QLatin1String(p.file), Qt::CaseInsensitive) == 0)
            return QLatin1String(p.asset);
    }
    return QString();
}

QPixmap pictureFromFile(const QString &fileName, const QImage &file)
{
    const QString asset = assetForPictureFile(fileName);
    const qreal ratio = screensRatio();
    // At ratio 1 the build's file holds the very pixels the vector art
    // renders to (premultiplied, written and read back unchanged): the file
    // as given is the picture either way.
    if (asset.isEmpty() || file.isNull() || ratio == 1.0)
        return QPixmap::fromImage(file);
    initAssetResources();
    QSvgRenderer renderer(assetPath(asset));
    if (!renderer.isValid() || renderer.defaultSize() != file.size())
        return QPixmap::fromImage(file);
    // The build's file is the vector art rendered at ratio 1; only a file
    // that differs in a pixel is the user's own.
    const QImage stock = renderAsset(renderer, renderer.defaultSize(), 1.0);
    if (stock.convertToFormat(QImage::Format_ARGB32) != file.convertToFormat(QImage::Format_ARGB32))
        return QPixmap::fromImage(file);
    QPixmap picture;
    if (QPixmapCache::find(drawnSizeKey(asset, ratio), &picture))
        return picture;
    return keepAtDrawnSize(asset, renderer.defaultSize(), ratio, renderAsset(renderer, renderer.defaultSize(), ratio));
}
