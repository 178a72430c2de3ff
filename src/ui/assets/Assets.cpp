#include "assets/Assets.h"

#include "assets/AssetSource.h"

#include <QGuiApplication>
#include <QPixmapCache>
#include <QResource>

// Outside any namespace: the resource's init function is a global one.
static void initPictureFileResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(tarvex_img_files);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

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

// Names in the pixmap cache: at a given size, and at the drawn size, which
// is known only once the picture is read.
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
    return AssetSource::render(name, size, ratio);
}

QSize assetSize(const QString &name)
{
    return AssetSource::drawnSize(name);
}

QImage assetImage(const QString &name)
{
    QSize size;
    return AssetSource::renderAtDrawnSize(name, 1.0, &size);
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
    QSize size;
    const QImage image = AssetSource::renderAtDrawnSize(name, ratio, &size);
    if (image.isNull())
        return picture;
    return keepAtDrawnSize(name, size, ratio, image);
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
    return keep(key, AssetSource::renderInAccent(name, size, ratio, accent));
}

namespace {

const PictureFile *pictureFile(const QString &fileName)
{
    for (const PictureFile &p : PictureFiles) {
        if (fileName.compare(QLatin1String(p.file), Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

// The file as the build wrote it into img/, from the program's resources;
// empty when the build has none of that name.
QByteArrayView builtFileBytes(const PictureFile &p)
{
    initPictureFileResources();
    const QResource built(QStringLiteral(":/img/") + QLatin1String(p.file));
    if (!built.isValid() || built.compressionAlgorithm() != QResource::NoCompression)
        return QByteArrayView();
    return QByteArrayView(built.data(), built.size());
}

} // namespace

QString assetForPictureFile(const QString &fileName)
{
    const PictureFile *p = pictureFile(fileName);
    return p ? QLatin1String(p->asset) : QString();
}

QPixmap pictureFromFileBytes(const QString &fileName, const QByteArray &bytes)
{
    // Still the build's own file: its picture needs no decoding.
    const PictureFile *p = pictureFile(fileName);
    if (p && !bytes.isEmpty() && QByteArrayView(bytes) == builtFileBytes(*p)) {
        const QPixmap built = assetPixmap(QLatin1String(p->asset));
        if (!built.isNull())
            return built;
    }
    QImage file = QImage::fromData(bytes, "PNG");
    if (file.isNull())
        return QPixmap();
    return pictureFromFile(fileName, std::move(file));
}

QPixmap pictureFromFile(const QString &fileName, QImage file)
{
    const QString asset = assetForPictureFile(fileName);
    const qreal ratio = screensRatio();
    // At ratio 1 the build's file holds the very pixels the vector art
    // renders to (premultiplied, written and read back unchanged): the file
    // as given is the picture either way. It is taken over, so it is
    // converted for the screen in place, not copied.
    if (asset.isEmpty() || file.isNull() || ratio == 1.0)
        return QPixmap::fromImage(std::move(file));
    // The build's file is the picture at ratio 1; only a file that differs
    // in a pixel is the user's own.
    QSize size;
    const QImage stock = AssetSource::renderAtDrawnSize(asset, 1.0, &size);
    if (stock.isNull() || size != file.size()
        || stock.convertToFormat(QImage::Format_ARGB32) != file.convertToFormat(QImage::Format_ARGB32))
        return QPixmap::fromImage(std::move(file));
    QPixmap picture;
    if (QPixmapCache::find(drawnSizeKey(asset, ratio), &picture))
        return picture;
    return keepAtDrawnSize(asset, size, ratio, AssetSource::render(asset, size, ratio));
}
