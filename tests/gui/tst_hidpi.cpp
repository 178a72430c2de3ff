// Pictures and drawn frames at a device pixel ratio of 2: the program's own
// pictures come from the vector art with twice the pixels, not blown up from
// a picture made for ratio 1; a picture file the user gave is drawn as given;
// logical places stay where they are at ratio 1.

#include "FakeServices.h"
#include "WelcomeWindowControls.h"

#include "application/ToolApplication.h"
#include "assets/AssetSource.h"
#include "assets/Assets.h"
#include "iopanel/IoControlArea.h"
#include "mainwindow/MainWindow.h"
#include "widgets/CanvasWidget.h"
#include "windows/WelcomeWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

#include "TestFiles.h"

namespace {

constexpr qreal Ratio = 2.0;

// What ratio 1 would show on this screen: the same widget drawn with one
// device pixel a logical pixel, then each pixel doubled.
QImage blownUp(QWidget *widget)
{
    QImage flat(widget->size(), QImage::Format_ARGB32_Premultiplied);
    flat.setDevicePixelRatio(1.0);
    flat.fill(Qt::transparent);
    widget->render(&flat, QPoint(), QRegion(), QWidget::DrawChildren);
    return flat.scaled(flat.size() * Ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

QImage atRatio(QWidget *widget)
{
    QImage sharp(widget->size() * Ratio, QImage::Format_ARGB32_Premultiplied);
    sharp.setDevicePixelRatio(Ratio);
    sharp.fill(Qt::transparent);
    widget->render(&sharp, QPoint(), QRegion(), QWidget::DrawChildren);
    sharp.setDevicePixelRatio(1.0);
    return sharp.convertToFormat(QImage::Format_ARGB32);
}

QColor at(const QImage &image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

} // namespace

class TestHiDpi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pictureHasTheScreensPixels_data();
    void pictureHasTheScreensPixels();
    void imageControlDrawsSharp_data();
    void imageControlDrawsSharp();
    void pictureFiles_data();
    void pictureFiles();
    void builtPictureFilesNeedNoDecoding_data();
    void builtPictureFilesNeedNoDecoding();
    void frameAtRatio2();
    void drawnPicturesAreTheVectorArtsPixels();
    void paintedFrameIsItsCanvas_data();
    void paintedFrameIsItsCanvas();
    void panelAtRatio2();
    void mainWindowPictures_data();
    void mainWindowPictures();
    void welcomePictureFiles_data();
    void welcomePictureFiles();
};

void TestHiDpi::initTestCase()
{
    // Set in main() before the application: every screen has ratio 2.
    QCOMPARE(qApp->devicePixelRatio(), Ratio);
}

void TestHiDpi::pictureHasTheScreensPixels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("search button") << QStringLiteral("search16") << QSize(16, 16);
    QTest::newRow("output") << QStringLiteral("out_on24") << QSize(24, 24);
    QTest::newRow("input") << QStringLiteral("in_on40") << QSize(40, 40);
    QTest::newRow("login key") << QStringLiteral("key32") << QSize(32, 32);
    QTest::newRow("about logo") << QStringLiteral("logo") << QSize(79, 80);
    QTest::newRow("welcome banner") << QStringLiteral("banner_en") << QSize();
}

void TestHiDpi::pictureHasTheScreensPixels()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QPixmap picture = size.isValid() ? assetPixmap(name, size) : assetPixmap(name);
    const QSize logical = size.isValid() ? size : assetSize(name);
    QVERIFY(!logical.isEmpty());
    QCOMPARE(picture.devicePixelRatio(), Ratio);
    QCOMPARE(picture.size(), logical * Ratio);
    QCOMPARE(picture.deviceIndependentSize().toSize(), logical);

    // Not the ratio-1 picture blown up: finer edges.
    const QImage flat = assetImage(name, logical, 1.0);
    const QImage doubled = flat.scaled(logical * Ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage sharp = picture.toImage().convertToFormat(doubled.format());
    QVERIFY(sharp != flat.scaled(logical * Ratio).convertToFormat(doubled.format()));
    QVERIFY(sharp != doubled);
    // The vector art drawn again at the screen's ratio.
    QCOMPARE(sharp, assetImage(name, logical, Ratio).convertToFormat(doubled.format()));

    // A second request shares the rendering.
    const QPixmap again = size.isValid() ? assetPixmap(name, size) : assetPixmap(name);
    QCOMPARE(again.cacheKey(), picture.cacheKey());
}

void TestHiDpi::imageControlDrawsSharp_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("input on") << QStringLiteral("in_on40") << QSize(40, 40);
    QTest::newRow("login user") << QStringLiteral("user32") << QSize(32, 32);
    QTest::newRow("start picture") << QStringLiteral("start_en") << QSize(283, 49);
}

void TestHiDpi::imageControlDrawsSharp()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    CanvasWidget image;
    image.resize(size);
    image.setPicture(assetPixmap(name, size));
    const QPixmap grabbed = image.grab();
    QCOMPARE(grabbed.devicePixelRatio(), Ratio);
    QCOMPARE(grabbed.size(), size * Ratio);
    QVERIFY(atRatio(&image) != blownUp(&image));
}

void TestHiDpi::pictureFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("asset");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("vector");
    QTest::newRow("built-in banner") << QStringLiteral("Welcom_en.png") << QStringLiteral("banner_en") << false << true;
    QTest::newRow("built-in start") << QStringLiteral("StratHere1_cn.png") << QStringLiteral("start_cn") << false << true;
    QTest::newRow("user's banner") << QStringLiteral("Welcom_en.png") << QStringLiteral("banner_en") << true << false;
    QTest::newRow("user's hot start") << QStringLiteral("StratHere2_en.png") << QStringLiteral("start_hot_en") << true
                                      << false;
    QTest::newRow("picture of another name") << QStringLiteral("Other.png") << QStringLiteral("banner_en") << false
                                             << false;
}

void TestHiDpi::pictureFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, asset);
    QFETCH(bool, changed);
    QFETCH(bool, vector);
    // As the build writes the file, read back through PNG.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage stock = assetImage(asset);
        if (changed)
            stock.setPixel(stock.width() / 2, stock.height() / 2, qRgba(1, 2, 3, 255));
        QVERIFY(stock.save(&buffer, "PNG"));
    }
    const QImage read = QImage::fromData(bytes, "PNG");
    QVERIFY(!read.isNull());
    const QPixmap shown = pictureFromFile(file, read);
    if (vector) {
        QCOMPARE(shown.devicePixelRatio(), Ratio);
        QCOMPARE(shown.size(), read.size() * Ratio);
    } else {
        // Drawn as given: its own pixels, one a logical pixel.
        QCOMPARE(shown.devicePixelRatio(), 1.0);
        QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32), read.convertToFormat(QImage::Format_ARGB32));
    }
}

void TestHiDpi::builtPictureFilesNeedNoDecoding_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("asset");
    QTest::newRow("banner") << QStringLiteral("Welcom_en.png") << QStringLiteral("banner_en");
    QTest::newRow("start") << QStringLiteral("StratHere1_cn.png") << QStringLiteral("start_cn");
    QTest::newRow("hot start") << QStringLiteral("StratHere2_en.png") << QStringLiteral("start_hot_en");
}

void TestHiDpi::builtPictureFilesNeedNoDecoding()
{
    QFETCH(QString, file);
    QFETCH(QString, asset);
    // The file as the build wrote it into img/.
    QFile built(QStringLiteral(":/img/") + file);
    QVERIFY(built.open(QIODevice::ReadOnly));
    const QByteArray bytes = built.readAll();
    const QImage decoded = QImage::fromData(bytes, "PNG");
    QVERIFY(!decoded.isNull());
    // At ratio 1 the built-in picture is the very pixels the file holds.
    QCOMPARE(assetImage(asset, decoded.size(), 1.0),
             decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // Here, at ratio 2, it is the vector art at the screen's pixels.
    const QPixmap shown = pictureFromFileBytes(file, bytes);
    QCOMPARE(shown.devicePixelRatio(), Ratio);
    QCOMPARE(shown.toImage(), assetImage(asset, decoded.size(), Ratio));

    // A byte changed is the user's own file, drawn as given.
    QImage changed = decoded;
    changed.setPixel(3, 3, qRgba(1, 2, 3, 255));
    QByteArray changedBytes;
    QBuffer buffer(&changedBytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && changed.save(&buffer, "PNG"));
    const QPixmap own = pictureFromFileBytes(file, changedBytes);
    QCOMPARE(own.devicePixelRatio(), 1.0);
    // (Compared as drawn: a file's translucent edges need not survive a
    // round trip through the screen's premultiplied pixels unchanged.)
    QCOMPARE(own.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             changed.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // Bytes that are no picture give none; the window keeps its built-in one.
    QVERIFY(pictureFromFileBytes(file, bytes.left(bytes.size() / 2) + "x").isNull());
    QVERIFY(pictureFromFileBytes(file, QByteArray()).isNull());
}

void TestHiDpi::frameAtRatio2()
{
    const QColor fill(0xE3, 0xF9, 0xE1);
    const QColor pen(0xD3, 0xE8, 0xD0);
    CanvasWidget image;
    image.resize(273, 145);
    image.newCanvas();
    drawSectionFrame(&image, 272, 144, fill, pen);
    drawDotLine(&image, 0, 118, 273, 118, pen);
    const QImage &canvas = image.canvas();
    QCOMPARE(canvas.size(), QSize(546, 290));
    QCOMPARE(canvas.deviceIndependentSize().toSize(), QSize(273, 145));
    // The one-pixel outline covers two device pixels, no blur beside it.
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(545, 289), QPoint(544, 100), QPoint(1, 200)})
        QCOMPARE(at(canvas, p.x(), p.y()), pen);
    for (const QPoint p : {QPoint(2, 2), QPoint(543, 287), QPoint(300, 100)})
        QCOMPARE(at(canvas, p.x(), p.y()), fill);
    // Dots of two by two device pixels, one logical pixel in three.
    for (const QPoint p : {QPoint(6, 236), QPoint(7, 237), QPoint(12, 236)})
        QCOMPARE(at(canvas, p.x(), p.y()), pen);
    for (const QPoint p : {QPoint(8, 236), QPoint(11, 237), QPoint(6, 235), QPoint(6, 238)})
        QCOMPARE(at(canvas, p.x(), p.y()), fill);
}

void TestHiDpi::drawnPicturesAreTheVectorArtsPixels()
{
    // At ratio 1 and the drawn size the pictures are read as the build
    // rendered them: pixel for pixel what rendering them now gives.
    assetSize(QStringLiteral("add16")); // loads the resources
    const QStringList names = QDir(QStringLiteral(":/assets")).entryList({QStringLiteral("*.svg")}, QDir::Files);
    const bool vectorArt = !names.isEmpty();
    QStringList checked;
    for (const QString &file : names) {
        const QString name = QFileInfo(file).completeBaseName();
        QVERIFY2(QFile::exists(QStringLiteral(":/drawn/%1.pixels").arg(name)), qPrintable(name));
        const QSize size = AssetSource::drawnSize(name);
        QVERIFY2(!size.isEmpty(), qPrintable(name));
        const QImage read = AssetSource::render(name, size, 1.0);
        QCOMPARE(read.format(), QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(read == AssetSource::renderVector(name, size, 1.0), qPrintable(name));
        QSize drawn;
        QVERIFY2(AssetSource::renderAtDrawnSize(name, 1.0, &drawn) == read, qPrintable(name));
        QCOMPARE(drawn, size);
        checked << name;
    }
    if (!vectorArt)
        QSKIP("this build has no vector art");
    QVERIFY(checked.contains(QStringLiteral("link")));
    // Another size or ratio is still drawn from the vector art.
    QCOMPARE(AssetSource::render(QStringLiteral("add16"), QSize(32, 32), 1.0).size(), QSize(32, 32));
    QCOMPARE(AssetSource::render(QStringLiteral("add16"), QSize(16, 16), 2.0).size(), QSize(32, 32));
}

void TestHiDpi::paintedFrameIsItsCanvas_data()
{
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("pen");
    // The colour scheme's colours are all opaque.
    QTest::newRow("light") << QColor(0xE3, 0xF9, 0xE1) << QColor(0xD3, 0xE8, 0xD0);
    QTest::newRow("dark") << QColor(0x26, 0x33, 0x29) << QColor(0x3C, 0x5E, 0x40);
}

void TestHiDpi::paintedFrameIsItsCanvas()
{
    // A frame painted straight onto the window shows the very pixels its
    // canvas, drawn over the same ground, would.
    QFETCH(QColor, fill);
    QFETCH(QColor, pen);
    CanvasWidget image;
    image.resize(273, 145);
    image.setPainterDrawer([&image, fill, pen](QPainter &painter) {
        drawSectionFrame(painter, image.width() - 1, image.height() - 1, fill, pen);
        drawDotLine(painter, 0, 118, image.width(), 118, pen);
        painter.setPen(QPen(pen, 2));
        painter.drawRect(QRectF(2, 2, image.width() - 5, image.height() - 5));
    });
    const QColor ground(0x30, 0x90, 0x50);
    QImage painted(image.size() * Ratio, QImage::Format_ARGB32_Premultiplied);
    painted.setDevicePixelRatio(Ratio);
    painted.fill(ground);
    image.render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);

    const QImage &canvas = image.canvas();
    QCOMPARE(canvas.size(), image.size() * Ratio);
    QImage composed(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    composed.setDevicePixelRatio(Ratio);
    composed.fill(ground);
    QPainter(&composed).drawImage(0, 0, canvas);
    QCOMPARE(painted, composed);
    // Not a blank: the outline and the ring are there.
    QCOMPARE(at(canvas, 0, 0), pen);
    QVERIFY(at(painted, 300, 150) != ground);
}

void TestHiDpi::panelAtRatio2()
{
    OutputPanel out;
    out.resize(556, 41);
    out.init(assetPixmap(QStringLiteral("out_on24"), QSize(24, 24)), assetPixmap(QStringLiteral("out_off24"), QSize(24, 24)),
             QPixmap(), QPixmap(), QPixmap());
    out.setItemsCount(6);
    out.sizeChange();
    // Logical places as at ratio 1.
    QCOMPARE(out.height(), 191);
    QCOMPARE(out.fGet(0)->pos(), QPoint(20, 90));
    QCOMPARE(out.fGet(2)->pos(), QPoint(20 + 2 * 130, 90));   // three columns in 556
    QCOMPARE(out.fGet(4)->pos(), QPoint(20 + 130, 135));
    // The title band drawn with the screen's pixels.
    const QImage &band = out.titleImage()->canvas();
    QCOMPARE(band.size(), QSize(556, 191) * Ratio);
    const QColor border = at(band, 0, 0);
    QCOMPARE(at(band, 1, 1), border);
    QVERIFY(at(band, 2, 2) != border);
    QCOMPARE(at(band, 10, 140), at(band, 11, 141));   // a dot of the separator
    QVERIFY(at(band, 10, 140).alpha() > 0);
    QCOMPARE(at(band, 12, 140).alpha(), 0);
    // An output's glyph is the sharp one.
    const QIcon icon = out.fGet(0)->icon();
    QCOMPARE(icon.pixmap(QSize(24, 24), Ratio).size(), QSize(48, 48));
}

void TestHiDpi::mainWindowPictures_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("asset");
    QTest::addColumn<QSize>("size");
    QTest::newRow("search button") << QStringLiteral("btn_Search") << QStringLiteral("search16") << QSize(16, 16);
    QTest::newRow("add button") << QStringLiteral("btn_AddDev") << QStringLiteral("add16") << QSize(16, 16);
    QTest::newRow("basic settings chevron") << QStringLiteral("btn_ShowBasic") << QStringLiteral("chevron_down12")
                                            << QSize(12, 12);
    QTest::newRow("output 1") << QStringLiteral("OutUnit_1") << QStringLiteral("out_off24") << QSize(24, 24);
    QTest::newRow("all on") << QStringLiteral("FBtn_Ctrl_ON") << QStringLiteral("all_on16") << QSize(16, 16);
    QTest::newRow("input 1") << QStringLiteral("InUnit_1") << QStringLiteral("in_off40") << QSize(40, 40);
}

// The pictures of the main window as it shows them: a button's icon at the
// screen's ratio, an input's state picture.
void TestHiDpi::mainWindowPictures()
{
    QFETCH(QString, where);
    QFETCH(QString, asset);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    OpenTestSettings(dir.path());
    {
        FakeServices services;
        MainWindow main(testSession(), services);
        QWidget *widget = main.findChild<QWidget *>(where);
        QVERIFY2(widget, qPrintable(where));
        QImage shown;
        if (auto *button = qobject_cast<QPushButton *>(widget)) {
            QCOMPARE(button->iconSize(), size);
            shown = button->icon().pixmap(size, Ratio).toImage();
        } else {
            auto *unit = qobject_cast<InputIndicator *>(widget);
            QVERIFY(unit);
            QCOMPARE(unit->stateImage()->size(), size);
            shown = unit->stateImage()->picture().toImage();
        }
        QCOMPARE(shown.size(), size * Ratio);
        const QImage sharp = assetImage(asset, size, Ratio).convertToFormat(QImage::Format_ARGB32);
        const QImage doubled = assetImage(asset, size, 1.0).scaled(size * Ratio).convertToFormat(QImage::Format_ARGB32);
        shown = shown.convertToFormat(QImage::Format_ARGB32);
        shown.setDevicePixelRatio(Ratio);
        QVERIFY(shown != doubled);
        // The outputs' pictures lose their top-left colour as the image list
        // hands them out; that pixel is transparent in the art already.
        QCOMPARE(shown, sharp);
    }
    CloseTestSettings();
}

void TestHiDpi::welcomePictureFiles_data()
{
    QTest::addColumn<bool>("usersOwn");
    QTest::newRow("the build's banner") << false;
    QTest::newRow("the user's banner") << true;
}

// The banner file in img/ as the welcome window finds it beside the program.
void TestHiDpi::welcomePictureFiles()
{
    QFETCH(bool, usersOwn);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WriteTestFile(dir.filePath(QStringLiteral("program.ini")), "[System]\r\nLanguage=0\r\n");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("img")));
    QImage file = assetImage(QStringLiteral("banner_en"));
    if (usersOwn)
        file.fill(QColor(200, 30, 30));
    const QString path = dir.filePath(QStringLiteral("img/Welcom_en.png"));
    QVERIFY(file.save(path, "PNG"));

    FakeServices services;
    ToolApplication app(services, dir.path());
    app.createForms();
    const QPixmap shown = banner(*app.welcome())->picture();
    QCOMPARE(banner(*app.welcome())->size(), QSize(578, 263));
    if (usersOwn) {
        QCOMPARE(shown.devicePixelRatio(), 1.0);
        QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32), QImage(path).convertToFormat(QImage::Format_ARGB32));
    } else {
        QCOMPARE(shown.devicePixelRatio(), Ratio);
        QCOMPARE(shown.deviceIndependentSize().toSize(), QSize(578, 263));
        QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32),
                 assetImage(QStringLiteral("banner_en"), QSize(578, 263), Ratio).convertToFormat(QImage::Format_ARGB32));
    }
}

int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHiDpi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"
