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
    return assetImage(name, assetSize(name));
}

QPixmap assetPixmap(const QString &name, const QSize &size, qreal ratio)
{
    const QString key = QStringLiteral("tarvex-asset:%1:%2x%3@%4")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio);
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    picture = QPixmap::fromImage(assetImage(name, size, ratio));
    if (!picture.isNull())
        QPixmapCache::insert(key, picture);
    return picture;
}

QPixmap assetPixmap(const QString &name, const QSize &size)
{
    return assetPixmap(name, size, screensRatio());
}

QPixmap assetPixmap(const QString &name)
{
    return assetPixmap(name, assetSize(name));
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
    if (!asset.isEmpty() && !file.isNull()) {
        // The build's file is the vector art rendered at ratio 1; only a file
        // that differs in a pixel is the user's own.
        const QImage stock = assetImage(asset).convertToFormat(QImage::Format_ARGB32);
        if (stock.size() == file.size() && stock == file.convertToFormat(QImage::Format_ARGB32))
            return assetPixmap(asset);
    }
    return QPixmap::fromImage(file);
}
