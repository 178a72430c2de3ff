// Moving a window to a screen of another scale: the drawn frames are drawn
// again with that screen's pixels instead of being blown up from the old
// ones. Runs on an offscreen platform with two screens, ratio 1 and ratio 2.

#include "FakeServices.h"
#include "SettingsBandControls.h"
#include "TestFiles.h"
#include "WelcomeWindowControls.h"

#include "application/ToolApplication.h"
#include "devices/DeviceListView.h"
#include "iopanel/IoControlArea.h"
#include "mainwindow/MainWindow.h"
#include "widgets/CanvasWidget.h"
#include "windows/WelcomeWindow.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

constexpr qreal SharpRatio = 2.0;

QScreen *screenWithRatio(qreal ratio)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (qFuzzyCompare(screen->devicePixelRatio(), ratio))
            return screen;
    }
    return nullptr;
}

// The window goes to the screen and the platform says so, as when a user
// drags it across.
void moveTo(QWidget *window, QScreen *screen)
{
    window->windowHandle()->setScreen(screen);
    QCoreApplication::processEvents();
}

} // namespace

class TestScreenMove : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;
    std::unique_ptr<FakeServices> FServices;

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void mainWindowFramesFollowTheScreen();
    void welcomeBackgroundFollowsTheScreen();
};

void TestScreenMove::initTestCase()
{
    QVERIFY2(screenWithRatio(1.0) && screenWithRatio(SharpRatio), "the platform offers two screens of ratio 1 and 2");
    QVERIFY(FDir.isValid());
}

void TestScreenMove::init()
{
    WriteTestFile(FDir.filePath(QStringLiteral("program.ini")), "[System]\r\nLanguage=0\r\nWelcomScreen=0\r\n");
    OpenTestSettings(FDir.path());
    FServices = std::make_unique<FakeServices>();
}

void TestScreenMove::cleanup()
{
    FServices.reset();
    CloseTestSettings();
}

void TestScreenMove::mainWindowFramesFollowTheScreen()
{
    MainWindow main(testSession(), *FServices);
    main.engine().devices().clear();
    DeviceRecord r = main.engine().devices().newRecord();
    r.name = QStringLiteral("Hall");
    r.address = QStringLiteral("10.66.0.11");
    r.mac = Bytes6{0xD8, 0xB0, 0x4C, 0, 0, 1};
    main.engine().devices().add(r);
    main.setScreen(screenWithRatio(1.0));
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    settingsBandOf(main)->toggleExpanded();
    DeviceTile *tile = main.deviceSide()->list()->tileAt(0);
    QVERIFY(tile);

    const QList<QPair<QString, CanvasWidget *>> canvases{
        {QStringLiteral("basic settings"), main.findChild<CanvasWidget *>(QStringLiteral("img_BasicWhite"))},
        {QStringLiteral("I/O area"), main.ioArea()->backWhite()},
        {QStringLiteral("outputs title"), main.ioArea()->outputPanel()->titleImage()},
        {QStringLiteral("inputs title"), main.ioArea()->inputPanel()->titleImage()},
        {QStringLiteral("PWM title"), main.ioArea()->pwmPanel()->titleImage()},
        {QStringLiteral("tile"), tile->background()}};
    for (const auto &[name, image] : canvases) {
        QVERIFY2(!image->canvas().isNull(), qPrintable(name));
        QCOMPARE(image->canvas().devicePixelRatio(), 1.0);
    }

    moveTo(&main, screenWithRatio(SharpRatio));
    QCOMPARE(main.devicePixelRatioF(), SharpRatio);
    tile->background();   // a tile draws when it is next painted
    for (const auto &[name, image] : canvases) {
        const QImage &canvas = image->canvas();
        QVERIFY2(qFuzzyCompare(canvas.devicePixelRatio(), SharpRatio), qPrintable(name));
        QCOMPARE(canvas.size(), image->size() * SharpRatio);
        // Still a frame: the outline on the outermost device pixels.
        QVERIFY2(QColor::fromRgba(canvas.pixel(0, 0)).alpha() > 0, qPrintable(name));
        QCOMPARE(canvas.pixel(1, 1), canvas.pixel(0, 0));
    }

    // And back: ratio 1 again, not a canvas of twice the pixels shrunk.
    moveTo(&main, screenWithRatio(1.0));
    tile->background();
    for (const auto &[name, image] : canvases) {
        QVERIFY2(qFuzzyCompare(image->canvas().devicePixelRatio(), 1.0), qPrintable(name));
        QCOMPARE(image->canvas().size(), image->size());
    }
}

void TestScreenMove::welcomeBackgroundFollowsTheScreen()
{
    // Wanted, so it stays on the screen instead of handing over.
    WriteTestFile(FDir.filePath(QStringLiteral("program.ini")), "[System]\r\nLanguage=0\r\nWelcomScreen=1\r\n");
    ToolApplication app(*FServices, FDir.path());
    app.createForms();
    WelcomeWindow *welcome = app.welcome();
    welcome->setScreen(screenWithRatio(1.0));
    welcome->show();
    QVERIFY(QTest::qWaitForWindowExposed(welcome));
    const QImage before = background(*welcome)->grab().toImage();
    QVERIFY(!before.isNull());
    QCOMPARE(before.devicePixelRatio(), 1.0);

    moveTo(welcome, screenWithRatio(SharpRatio));
    const QImage after = background(*welcome)->grab().toImage();
    QCOMPARE(after.devicePixelRatio(), SharpRatio);
    QCOMPARE(after.size(), background(*welcome)->size() * SharpRatio);
    // The same picture, each logical pixel now two by two.
    QCOMPARE(after.pixel(10, 10), before.pixel(5, 5));
    QCOMPARE(after.pixel(10, 700), before.pixel(5, 350));
}

int main(int argc, char *argv[])
{
    // Two screens side by side, the second at twice the pixels.
    QTemporaryDir configDir;
    const QString config = configDir.filePath(QStringLiteral("screens.json"));
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        file.write(R"({"screens": [
            {"name": "plain", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "dpr": 1},
            {"name": "sharp", "x": 1920, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "dpr": 2}]})");
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    QApplication app(argc, argv);
    TestScreenMove test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenmove.moc"
