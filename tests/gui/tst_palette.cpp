// The windows under a dark and under the default light palette: every text
// must read against the background it is painted on (WCAG contrast of at
// least 4.5:1 under a dark palette), the light look keeps its design colours,
// and pictures drawn once are drawn again when the palette changes.

#include "DeviceSideControls.h"
#include "FakeServices.h"
#include "SettingsBandControls.h"
#include "TestFiles.h"
#include "TestFrames.h"
#include "WelcomeWindowControls.h"

#include "application/ToolApplication.h"
#include "iopanel/IoControlArea.h"
#include "mainwindow/MainWindow.h"
#include "widgets/ColorScheme.h"
#include "widgets/Controls.h"
#include "windows/WelcomeWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cmath>

namespace {

// Colours are set without naming a group, so Active, Inactive and Disabled get the same value.
// Disabled texts are therefore held to the same contrast as enabled ones. checkTextsRead() builds
// this palette again to learn the expected Base, so the values must stay constant from call to
// call.
QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x20, 0x21, 0x24));
    p.setColor(QPalette::WindowText, QColor(0xE8, 0xEA, 0xED));
    p.setColor(QPalette::Base, QColor(0x2B, 0x2B, 0x2B));
    p.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::Text, QColor(0xE8, 0xEA, 0xED));
    p.setColor(QPalette::Button, QColor(0x3C, 0x3C, 0x3C));
    p.setColor(QPalette::ButtonText, QColor(0xE8, 0xEA, 0xED));
    p.setColor(QPalette::Highlight, QColor(0x3D, 0x6F, 0xB6));
    p.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::ToolTipBase, QColor(0x3C, 0x3C, 0x3C));
    p.setColor(QPalette::ToolTipText, QColor(0xE8, 0xEA, 0xED));
    return p;
}

// WCAG 2 relative luminance and contrast ratio.
double luminance(const QColor &c)
{
    // Undoes the sRGB encoding of one channel in 0..1: dark values are linear, the rest follow a
    // power curve. For instance 0.5 becomes about 0.214, while 0 and 1 stay as they are.
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// The order of the arguments does not matter, since the lighter colour always goes on top of the
// fraction. The result runs from 1 for equal colours to 1.05 / 0.05 = 21 for white and black.
// Alpha plays no part.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// name() gives "#rrggbb" without alpha, and upper case makes it comparable with the literals in
// the tests, which must be written in upper case too.
QString hex(const QColor &c)
{
    return c.name().toUpper();
}

// The part of Child that its ancestors up to Top leave visible, in Top's
// coordinates.
QRect visibleRectIn(const QWidget *child, const QWidget *top)
{
    // mapTo() needs Top to be an ancestor of Child. Each parent on the way up cuts the rectangle
    // further: a child 100 wide at x = 150 in a parent 200 wide keeps 50.
    QRect r(child->mapTo(top, QPoint(0, 0)), child->size());
    for (const QWidget *w = child->parentWidget(); w && w != top; w = w->parentWidget())
        r &= QRect(w->mapTo(top, QPoint(0, 0)), w->size());
    // The loop stops before Top, so Top's own edges are applied here. A child that is wholly cut
    // off comes back as an empty rectangle, which sampleTexts() skips.
    return r & top->rect();
}

// The colour most pixels of the rectangle have: the background between and
// around the glyphs.
QColor backgroundIn(const QImage &image, const QRect &rect)
{
    // The rectangle must lie inside the image, which the caller ensures by cutting it with
    // image.rect(). The alpha bits are forced on, so pixels that differ only there count as one
    // colour.
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    // An empty rectangle leaves this at 0 and yields black. On a tie the colour met first in the
    // hash wins, and that order is not defined.
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor(best);
}

// Colour is invalid when the widget is of no handled kind, so look at Text first.
struct TextWidget
{
    const QWidget *Widget;
    QString Text;
    QColor Colour; // what the widget paints its text with
};

// Names the palette group that applies to the widget right now. Being disabled outranks the window
// state: a disabled label in the active window is Disabled, not Active.
QPalette::ColorGroup groupOf(const QWidget *w)
{
    if (!w->isEnabled())
        return QPalette::Disabled;
    return w->window()->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
}

// The text a widget shows and the palette colour it paints it with; an empty
// text for widgets that show none.
TextWidget textOf(const QWidget *w)
{
    const QPalette &p = w->palette();
    const QPalette::ColorGroup g = groupOf(w);
    // A label can be told to use another role for its text, so the role is asked for instead of
    // taking WindowText for granted.
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return {w, label->text(), p.color(g, label->foregroundRole())};
    // A password edit is given as many asterisks as it has characters, so "4821" becomes "****".
    // The text stays non-empty and is sampled, yet the typed characters do not reach the failure
    // messages.
    if (const auto *edit = qobject_cast<const QLineEdit *>(w))
        return {w, edit->echoMode() == QLineEdit::Normal ? edit->text() : QString(edit->text().size(), u'*'),
                p.color(g, QPalette::Text)};
    // This has to come before the QAbstractButton case: a check box is one as well, but its text
    // stands on the window and not on a button face.
    if (const auto *check = qobject_cast<const QCheckBox *>(w))
        return {w, check->text(), p.color(g, QPalette::WindowText)};
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return {w, button->text(), p.color(g, QPalette::ButtonText)};
    // An editable combo box falls through to the empty result, because its text belongs to the
    // line edit inside it, which findChildren() delivers as a widget of its own.
    if (const auto *combo = qobject_cast<const QComboBox *>(w); combo && !combo->isEditable())
        return {w, combo->currentText(), p.color(g, QPalette::ButtonText)};
    return {w, QString(), QColor()};
}

// The widget needs a parent, which any descendant of a sampled window has. The name comes first in
// the result, and welcomePageStaysLight() relies on that when it looks for its check box by
// prefix. All three values go into one arg() call, so a percent sign in a widget's text is not
// taken for a place marker.
QString describe(const QWidget *w, const QString &text)
{
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return QStringLiteral("%1 \"%2\" in %3").arg(name, text.left(24), QString::fromLatin1(w->parentWidget()->metaObject()->className()));
}

// Text is what the palette says the widget paints with, while Back is measured from the rendered
// picture. A wrong fill is thus noticed even if the palette itself is consistent.
struct Sample
{
    QString What;
    QColor Text;
    QColor Back;
    bool IsLabel;
    bool IsEdit;
};

// Every visible text-bearing widget inside Top, rendered as Top shows it.
QList<Sample> sampleTexts(QWidget *top)
{
    // One picture of the whole of Top serves all its children, so each text is judged on what
    // really lies behind it, including fills painted by its ancestors.
    const QImage image = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The grab is at the device pixel ratio; sample in device pixels.
    const qreal ratio = image.devicePixelRatio();
    QList<Sample> samples;
    for (const QWidget *child : top->findChildren<QWidget *>()) {
        // isVisibleTo() asks whether the child would show if Top were shown, so texts on hidden
        // pages are left out whatever the state of Top itself.
        if (!child->isVisibleTo(top))
            continue;
        const TextWidget t = textOf(child);
        if (t.Text.trimmed().isEmpty())
            continue;
        const QRect logical = visibleRectIn(child, top);
        // Slivers of less than two pixels hold too little to tell a background from a glyph.
        if (logical.width() < 2 || logical.height() < 2)
            continue;
        // At a ratio of 1.5 a left edge of 7 becomes 10 and a width of 30 becomes 45. The cut with
        // the image keeps backgroundIn() from reading outside it.
        const QRect r = QRect(QPoint(int(logical.left() * ratio), int(logical.top() * ratio)),
                              QSize(int(logical.width() * ratio), int(logical.height() * ratio))) & image.rect();
        samples << Sample{describe(child, t.Text), t.Colour, backgroundIn(image, r),
                          qobject_cast<const QLabel *>(child) != nullptr,
                          qobject_cast<const QLineEdit *>(child) != nullptr};
    }
    return samples;
}

// The position is in the widget's logical pixels: at a ratio of 2 the point (3, 3) reads device
// pixel (6, 6). The widget is drawn afresh by grab(), so a change of its look is seen without
// waiting for a paint on the screen.
QColor pixelOf(QWidget *w, QPoint at)
{
    const QImage image = w->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    return QColor(image.pixel(int(at.x() * ratio), int(at.y() * ratio)));
}

} // namespace

// QtTest calls the private slots by name: initTestCase() once, then init() and cleanup() around
// every data row, so each row starts with new services and the light palette. A slot ending in
// _data supplies the rows of the test with the same name and is not run as a test itself.
class TestPalette : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;
    // The application's palette before any test touched it; cleanup() and lightAgainAfterDark() go
    // back to it.
    QPalette FLight;
    // Declared before FMain, so that it is destroyed after the window that was given a reference
    // to it.
    std::unique_ptr<FakeServices> FServices;
    std::unique_ptr<MainWindow> FMain;

    // Valid only after buildMainWindow(), as FMain is null until then. The same goes for tile(),
    // part() and pictures().
    DeviceListView &list() { return *FMain->deviceSide()->list(); }
    DeviceTile *tile(int index) { return list().tileAt(index); }
    // A part of the main window by its object name.
    template <class T = QWidget>
    T *part(const char *name) const
    {
        // Searches the whole tree below the window, and gives null when no child has both the name
        // and the type T.
        return FMain->findChild<T *>(QLatin1String(name));
    }

    // The main window with three LAN tiles, the second one selected, the
    // basic settings open and the I/O panels laid out.
    void buildMainWindow()
    {
        // Uses whatever application palette is set at this moment, so the caller decides whether
        // the window starts light or dark. It must return void, because QVERIFY and QCOMPARE leave
        // by a plain return.
        FMain = std::make_unique<MainWindow>(testSession(), *FServices);
        // Starts from an empty list, so the tiles are exactly the three added below, with
        // addresses ending in 11, 12 and 13 and MACs ending in 1, 2 and 3.
        FMain->engine().devices().clear();
        const QStringList names{QStringLiteral("Hall"), QStringLiteral("Yard"), QStringLiteral("Cellar")};
        for (int i = 0; i < names.size(); ++i) {
            DeviceRecord r = FMain->engine().devices().newRecord();
            r.name = names.at(i);
            r.address = QStringLiteral("10.66.0.%1").arg(11 + i);
            r.mac = Bytes6{0xD8, 0xB0, 0x4C, 0, 0, quint8(i + 1)};
            FMain->engine().devices().add(r);
        }
        FMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
        // This flips the state instead of setting it, so it opens the band only if the band starts
        // folded; the check at the end confirms it did.
        settingsBandOf(*FMain)->toggleExpanded();
        // Connecting the second tile also selects it, which the checks below confirm. Tile 0 stays
        // the example of an unselected one.
        list().triggerAction(1, DeviceTile::Action::Connect);
        // Every field shows a text, the password too.
        for (QLineEdit *edit : part("pnl_Basic_Data")->findChildren<QLineEdit *>())
            edit->setText(QStringLiteral("4821"));
        QCOMPARE(list().count(), 3);
        // The result is dropped: the call is made for the drawing it brings about, as a tile
        // otherwise draws only when it is next painted.
        for (int i = 0; i < 3; ++i)
            tile(i)->background();
        QVERIFY(tile(1)->isSelected());
        QVERIFY(settingsBandOf(*FMain)->isExpanded());
    }

    // The pictures the test looks at: each with its name.
    QList<QPair<QString, QWidget *>> pictures()
    {
        // The parts lie inside the main window, so many texts are sampled twice or more. The
        // minimum counts in the tests are numbers of samples, not of distinct widgets. The
        // pointers are borrowed and die with FMain.
        return {{QStringLiteral("main window"), FMain.get()},
                {QStringLiteral("tile"), tile(0)},
                {QStringLiteral("selected tile"), tile(1)},
                {QStringLiteral("I/O area"), FMain->ioArea()},
                {QStringLiteral("counts strip"), FMain->ioArea()->configStrip()},
                {QStringLiteral("outputs"), FMain->ioArea()->outputPanel()},
                {QStringLiteral("inputs"), FMain->ioArea()->inputPanel()},
                {QStringLiteral("PWM"), FMain->ioArea()->pwmPanel()},
                {QStringLiteral("basic settings"), part("pnl_Basic")}};
    }

    // Every text of the pictures reads on its background, and edits are
    // filled with the palette's base.
    static void checkTextsRead(const QList<QPair<QString, QWidget *>> &pictures, int minimumTexts)
    {
        // Faults are collected rather than stopping at the first, so one run shows every text that
        // has to be corrected.
        QStringList failures;
        int checked = 0;
        for (const auto &[name, widget] : pictures) {
            const QList<Sample> samples = sampleTexts(widget);
            // A picture without a single text means that it was not built or not laid out, and
            // would otherwise pass unnoticed.
            QVERIFY2(!samples.isEmpty(), qPrintable(name));
            for (const Sample &s : samples) {
                ++checked;
                // Edits are filled with the palette's base, as the
                // palette's text colour expects.
                if (s.IsEdit && s.Back != darkPalette().color(QPalette::Base))
                    failures << QStringLiteral("%1: %2 edit on %3").arg(name, s.What, hex(s.Back));
                // With darkPalette() a button text of #E8EAED on #3C3C3C gives roughly 9:1, and
                // the same text on the window colour #202124 about 13:1. A ratio of exactly 4.5
                // passes.
                const double ratio = contrast(s.Text, s.Back);
                if (ratio < 4.5)
                    failures << QStringLiteral("%1: %2 %3 on %4 = %5:1")
                                    .arg(name, s.What, hex(s.Text), hex(s.Back))
                                    .arg(ratio, 0, 'f', 2);
            }
        }
        // Guards against a pass that only comes from finding few texts.
        QVERIFY(checked >= minimumTexts);
        // Printed before the final check, because that check leaves the function and its message
        // carries only the counts.
        for (const QString &failure : std::as_const(failures))
            qWarning().noquote() << failure;
        QVERIFY2(failures.isEmpty(),
                 qPrintable(QStringLiteral("%1 faults in %2 texts (listed above)").arg(failures.size()).arg(checked)));
    }

private slots:
    void initTestCase()
    {
        installFontSubstitutes();
        QVERIFY(FDir.isValid());
        // Must be taken before any test sets the dark palette, as every later return to light uses
        // this copy.
        FLight = QApplication::palette();
        // The default palette is a light one.
        QVERIFY(FLight.color(QPalette::Window).lightnessF() > FLight.color(QPalette::WindowText).lightnessF());
    }

    void init()
    {
        OpenTestSettings(FDir.path());
        FServices = std::make_unique<FakeServices>();
    }

    void cleanup()
    {
        // The window goes first, while the services it refers to still exist. With it gone, the
        // palette can change back without redrawing it.
        FMain.reset();
        FServices.reset();
        QApplication::setPalette(FLight);
        CloseTestSettings();
    }

    void darkWhenWindowDarkerThanText_data()
    {
        // The column names and types must match the QFETCH lines of the test, which look them up
        // by name at run time.
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("windowText");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light grey on black text") << QColor(0xEF, 0xEF, 0xEF) << QColor(Qt::black) << false;
        QTest::newRow("dark grey, light text") << QColor(0x20, 0x21, 0x24) << QColor(0xE8, 0xEA, 0xED) << true;
        // The same grey window counts as dark or light depending on its text, so the verdict is a
        // comparison of the two and not a fixed threshold.
        QTest::newRow("mid grey, white text") << QColor(0x80, 0x80, 0x80) << QColor(Qt::white) << true;
        QTest::newRow("mid grey, black text") << QColor(0x80, 0x80, 0x80) << QColor(Qt::black) << false;
        // Lightness, not luminance: a saturated blue is as light as grey 50 %.
        QTest::newRow("blue window, darker grey text") << QColor(Qt::blue) << QColor(0x70, 0x70, 0x70) << false;
    }

    void darkWhenWindowDarkerThanText()
    {
        QFETCH(QColor, window);
        QFETCH(QColor, windowText);
        QFETCH(bool, dark);
        QPalette p;
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, windowText);
        // Asked in both ways, statically and through an object, which must agree. In the blue row
        // the window's lightness is 0.5 against 0.44 for the grey text, hence not dark, although
        // its luminance of 0.07 is below the grey's 0.16.
        QCOMPARE(ColorScheme::isDark(p), dark);
        QCOMPARE(ColorScheme(p).isDark(), dark);
    }

    void textsReadUnderDarkPalette_data()
    {
        // The first row tests colours chosen while the window is built, the second those that must
        // be replaced in a window already drawn.
        QTest::addColumn<bool>("darkAtStart");
        QTest::newRow("dark from the start") << true;
        QTest::newRow("dark after the window was shown") << false;
    }

    void textsReadUnderDarkPalette()
    {
        QFETCH(bool, darkAtStart);
        if (darkAtStart)
            QApplication::setPalette(darkPalette());
        buildMainWindow();
        if (!darkAtStart) {
            QApplication::setPalette(darkPalette());
            // Lets the events posted by the palette change be handled before the pictures are
            // taken.
            QCoreApplication::processEvents();
        }

        checkTextsRead(pictures(), 150);
    }

    // The about, upgrade, traffic and login windows as the program makes
    // them, opened after the palette was set.
    void dialogsReadUnderDarkPalette_data()
    {
        QTest::addColumn<bool>("darkAtStart");
        QTest::newRow("dark from the start") << true;
        QTest::newRow("dark after the windows were made") << false;
    }

    void dialogsReadUnderDarkPalette()
    {
        QFETCH(bool, darkAtStart);
        // init() opened settings in FDir, but the application here works on a directory of its
        // own. cleanup() closes once more afterwards, so CloseTestSettings() has to bear a call
        // with nothing open.
        CloseTestSettings();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteTestFile(dir.filePath(QStringLiteral("program.ini")), "[System]\r\nLanguage=0\r\nWelcomScreen=1\r\n");
        if (darkAtStart)
            QApplication::setPalette(darkPalette());
        // Declared after the temporary directory, so the application is gone before its directory
        // is removed.
        ToolApplication app(*FServices, dir.path());
        app.createForms();
        // Every window made now, before the palette changes.
        const QList<QPointer<QWidget>> forms = app.forms();
        if (!darkAtStart)
            QApplication::setPalette(darkPalette());
        QList<QPair<QString, QWidget *>> dialogs;
        for (const QPointer<QWidget> &form : forms) {
            // The main window has its own test, and the welcome window keeps a light look that
            // would not fit these checks. A form deleted meanwhile reads as null through its
            // QPointer.
            if (!form || qobject_cast<MainWindow *>(form.data()) || qobject_cast<WelcomeWindow *>(form.data()))
                continue;
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.data()));
            dialogs << qMakePair(QString::fromLatin1(form->metaObject()->className()), form.data());
        }
        // A new window made by createForms() changes this number, and the minimum of texts below
        // may then need raising too.
        QCOMPARE(dialogs.size(), 4);
        checkTextsRead(dialogs, 15);
        for (const auto &dialog : std::as_const(dialogs))
            dialog.second->hide();
        app.finish();
    }

    // The welcome page is drawn from pictures made for a white ground: under
    // a dark palette it keeps its light look, and its check box, which takes
    // the palette's colours, stays readable on it.
    void welcomePageStaysLight()
    {
        CloseTestSettings();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteTestFile(dir.filePath(QStringLiteral("program.ini")), "[System]\r\nLanguage=0\r\nWelcomScreen=1\r\n");
        QApplication::setPalette(darkPalette());
        ToolApplication app(*FServices, dir.path());
        app.createForms();
        WelcomeWindow *welcome = app.welcome();
        QVERIFY(welcome);
        welcome->show();
        QVERIFY(QTest::qWaitForWindowExposed(welcome));
        // Only the central widget is sampled, as that is the part expected to be white throughout.
        const QList<Sample> samples = sampleTexts(welcome->centralWidget());
        QVERIFY(samples.size() >= 7);
        bool checkBoxSeen = false;
        for (const Sample &s : samples) {
            QCOMPARE(hex(s.Back), QStringLiteral("#FFFFFF"));
            // describe() starts with the object name if there is one and with the class name
            // otherwise, so both beginnings are accepted.
            if (s.What.startsWith(QStringLiteral("QCheckBox")) || s.What.startsWith(QStringLiteral("chk_ShowAgain"))) {
                checkBoxSeen = true;
                QVERIFY2(contrast(s.Text, s.Back) >= 4.5, qPrintable(s.What + QStringLiteral(" ") + hex(s.Text)));
            }
        }
        QVERIFY(checkBoxSeen);
        // The title's blue is read from its own palette, which must not have followed the dark
        // application palette.
        QCOMPARE(hex(stepTitle(*welcome, 1)->palette().color(QPalette::WindowText)), QStringLiteral("#185899"));
        welcome->hide();
        app.finish();
    }

    // Under the default palette the drawn colours are the design's.
    void lightLookKeepsDesignColours_data()
    {
        // Each row names a widget, a point in that widget's own logical coordinates and the colour
        // due there. For the framed parts (0, 0) hits the outline and (2, 2) or (3, 3) the fill
        // inside it.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("expected");
        const QColor white(Qt::white);
        const QColor band(0xE3, 0xF9, 0xE1);
        const QColor bandBorder(0xD3, 0xE8, 0xD0);
        const QColor tileFrame(0xB9, 0xD7, 0xFB);
        QTest::newRow("device column") << "column" << QPoint(2, 2) << QColor(0xE8, 0xF8, 0xFF);
        QTest::newRow("title strip") << "title" << QPoint(2, 2) << white;
        QTest::newRow("tile outline") << "tile" << QPoint(0, 0) << tileFrame;
        QTest::newRow("tile fill") << "tile" << QPoint(3, 3) << white;
        QTest::newRow("tile separator") << "tile" << QPoint(0, DeviceTile::ExpandedHeight - 27) << tileFrame;
        QTest::newRow("selected tile fill") << "selected tile" << QPoint(3, 3) << QColor(0xE9, 0xF4, 0xFE);
        QTest::newRow("basic band outline") << "basic" << QPoint(0, 0) << bandBorder;
        QTest::newRow("basic band fill") << "basic" << QPoint(2, 2) << band;
        QTest::newRow("basic data outline") << "basic data" << QPoint(0, 0) << bandBorder;
        QTest::newRow("basic data fill") << "basic data" << QPoint(2, 2) << white;
        QTest::newRow("I/O area outline") << "io" << QPoint(0, 0) << bandBorder;
        QTest::newRow("I/O area fill") << "io" << QPoint(2, 2) << band;
        QTest::newRow("outputs band") << "outputs" << QPoint(2, 2) << band;
        QTest::newRow("outputs separator") << "outputs" << QPoint(5, OutputPanel::DotLineY) << QColor(0xC7, 0xC7, 0xC7);
        QTest::newRow("outputs body") << "outputs" << QPoint(2, OutputPanel::DotLineY - 2) << white;
        QTest::newRow("inputs band") << "inputs" << QPoint(2, 2) << band;
        QTest::newRow("PWM band") << "pwm" << QPoint(2, 2) << band;
        QTest::newRow("PWM band outline") << "pwm" << QPoint(0, 0) << bandBorder;
    }

    void lightLookKeepsDesignColours()
    {
        QFETCH(QString, where);
        QFETCH(QPoint, at);
        QFETCH(QColor, expected);
        buildMainWindow();
        // The names here are the other half of the "where" column: a row with a new name needs an
        // entry in this table. It can be filled only once the window exists.
        const QHash<QString, QWidget *> widgets{{QStringLiteral("column"), part("pnl_Dev")},
                                                {QStringLiteral("title"), part("pnl_Title")},
                                                {QStringLiteral("tile"), tile(0)},
                                                {QStringLiteral("selected tile"), tile(1)},
                                                {QStringLiteral("basic"), part("pnl_Basic")},
                                                {QStringLiteral("basic data"), part("pnl_Basic_Data")},
                                                {QStringLiteral("io"), FMain->ioArea()},
                                                {QStringLiteral("outputs"), FMain->ioArea()->outputPanel()},
                                                {QStringLiteral("inputs"), FMain->ioArea()->inputPanel()},
                                                {QStringLiteral("pwm"), FMain->ioArea()->pwmPanel()}};
        // value() would hand back a null widget for an unknown name, so a misspelt row is caught
        // here.
        QVERIFY(widgets.contains(where));
        QCOMPARE(hex(pixelOf(widgets.value(where), at)), hex(expected));
    }

    // Behind every label of the light window lies one of the design's fills.
    void lightLabelsStandOnDesignFills()
    {
        buildMainWindow();
        // White, the green of the bands, the blue of the device column and the fill of the
        // selected tile. A new fill behind a label must be added here.
        const QSet<QString> fills{QStringLiteral("#FFFFFF"), QStringLiteral("#E3F9E1"), QStringLiteral("#E8F8FF"),
                                  QStringLiteral("#E9F4FE")};
        int labels = 0;
        for (const auto &[name, widget] : pictures()) {
            for (const Sample &s : sampleTexts(widget)) {
                if (!s.IsLabel)
                    continue;
                ++labels;
                QVERIFY2(fills.contains(hex(s.Back)), qPrintable(name + QStringLiteral(": ") + s.What
                                                                 + QStringLiteral(" on ") + hex(s.Back)));
            }
        }
        // Shows that the loop really met labels; one seen in several pictures counts each time.
        QVERIFY(labels > 30);
    }

    // The blue strokes of the button icons and the filter's hint stand out
    // from their backgrounds under a dark palette; the light look keeps the
    // drawn blue.
    void iconsAndHintRead_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("light") << "light";
        QTest::newRow("dark from the start") << "dark at start";
        QTest::newRow("dark after the window was shown") << "dark later";
    }

    void iconsAndHintRead()
    {
        QFETCH(QString, when);
        if (when == QLatin1String("dark at start"))
            QApplication::setPalette(darkPalette());
        buildMainWindow();
        if (when == QLatin1String("dark later")) {
            QApplication::setPalette(darkPalette());
            QCoreApplication::processEvents();
        }
        // Any value but "light" counts as dark, so a further row with a new name would get the
        // dark checks.
        const bool dark = when != QLatin1String("light");
        // Read after the palette change, so it is the button colour now in force. It serves as the
        // background for both icons.
        const QColor button = searchButton(FMain.get())->palette().color(QPalette::Button);

        // The stroke is the icon's most saturated opaque colour (the search
        // icon's lens is filled white).
        const auto strokeOf = [](const QIcon &icon) {
            // The ratio is fixed at 1, which gives the same pixels on any screen, and ARGB32 keeps
            // the alpha needed to tell strokes from blended edges.
            const QImage image = icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
            QColor stroke;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Half transparent edge pixels are skipped. White has saturation 0 and loses
                    // to #185899, which has about 215 of 255. An icon without an opaque pixel
                    // gives an invalid colour, caught by the caller.
                    if (c.alpha() == 255 && (!stroke.isValid() || c.hsvSaturation() > stroke.hsvSaturation()))
                        stroke = c;
                }
            }
            return stroke;
        };
        const QList<QPair<QString, QIcon>> icons{{QStringLiteral("search"), searchButton(FMain.get())->icon()},
                                                 {QStringLiteral("basic chevron"), part<QPushButton>("btn_ShowBasic")->icon()}};
        for (const auto &[name, icon] : icons) {
            const QColor stroke = strokeOf(icon);
            QVERIFY2(stroke.isValid(), qPrintable(name));
            // Icons need 3:1 and not the 4.5:1 of texts, which is the WCAG level for graphics.
            if (dark)
                QVERIFY2(contrast(stroke, button) >= 3.0,
                         qPrintable(QStringLiteral("%1: %2 on %3").arg(name, hex(stroke), hex(button))));
            else
                QCOMPARE(hex(stroke), QStringLiteral("#185899"));
        }
        // The chevron keeps its colour when the section folds.
        settingsBandOf(*FMain)->toggleExpanded();
        // Fetched again from the button, since the list above holds the icon as it was before
        // folding.
        const QColor folded = strokeOf(part<QPushButton>("btn_ShowBasic")->icon());
        QVERIFY(dark ? contrast(folded, button) >= 3.0 : hex(folded) == QStringLiteral("#185899"));

        if (dark) {
            // Compares palette colours and not pixels, so the hint need not be showing in the edit
            // at this moment.
            const QPalette filter = deviceFilterEdit(FMain.get())->palette();
            const double hint = contrast(filter.color(QPalette::PlaceholderText), filter.color(QPalette::Base));
            QVERIFY2(hint >= 4.5, qPrintable(QString::number(hint)));
        }
    }

    // Back to the light palette at run time: the pictures show the design's
    // colours again, not the dark ones they were last drawn in.
    void lightAgainAfterDark()
    {
        buildMainWindow();
        QApplication::setPalette(darkPalette());
        QCoreApplication::processEvents();
        // Proves that the dark look was really drawn. Without these two checks the test would also
        // pass if nothing ever reacted to a palette change.
        QVERIFY(hex(pixelOf(part("pnl_Basic"), QPoint(2, 2))) != QStringLiteral("#E3F9E1"));
        QVERIFY(hex(pixelOf(tile(0), QPoint(3, 3))) != QStringLiteral("#FFFFFF"));
        QApplication::setPalette(FLight);
        QCoreApplication::processEvents();
        QCOMPARE(hex(pixelOf(part("pnl_Basic"), QPoint(2, 2))), QStringLiteral("#E3F9E1"));
        QCOMPARE(hex(pixelOf(part("pnl_Basic_Data"), QPoint(2, 2))), QStringLiteral("#FFFFFF"));
        QCOMPARE(hex(pixelOf(FMain->ioArea(), QPoint(2, 2))), QStringLiteral("#E3F9E1"));
        QCOMPARE(hex(pixelOf(FMain->ioArea()->inputPanel(), QPoint(2, 2))), QStringLiteral("#E3F9E1"));
        QCOMPARE(hex(pixelOf(tile(0), QPoint(3, 3))), QStringLiteral("#FFFFFF"));
        // The selected tile must come back with its own fill, so the redraw has to keep the
        // selection as well as the colours.
        QCOMPARE(hex(pixelOf(tile(1), QPoint(3, 3))), QStringLiteral("#E9F4FE"));
        QCOMPARE(hex(pixelOf(part("pnl_Dev"), QPoint(2, 2))), QStringLiteral("#E8F8FF"));
    }
};

// Creates the QApplication before the test object. The include after it brings in the moc code,
// which a Q_OBJECT class defined in a .cpp file needs.
QTEST_MAIN(TestPalette)
#include "tst_palette.moc"
