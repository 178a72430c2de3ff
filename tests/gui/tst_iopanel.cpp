/*
 * Exercises the I/O panel widgets offscreen of any device: output buttons, input indicators, PWM
 * strips, the strip of counts and the container that stacks them. Tests build their own widgets,
 * drive them by calls or simulated mouse and keys, then read back geometry, pixels, state and
 * recorded signals. The recurring rule is that a user action is reported by a signal and leaves
 * the stored state alone, which changes through explicit setters. A program session has to exist
 * before the widgets are made, so it is set up once for the whole run. The grid tests are driven
 * by tables of width, item count, expected height and expected positions.
 */
#include <QtTest>

#include "iopanel/IoControlArea.h"
#include "TestSettings.h"

namespace {

// The texts a panel asked the window to show.
QStringList texts(const QSignalSpy &spy)
{
    // Takes the first argument of each recorded emission, so the spied signal must carry at least
    // one argument that converts to a string.
    QStringList said;
    for (const QList<QVariant> &args : spy)
        said << args.at(0).toString();
    return said;
}

QPixmap pic(int size, const QColor &colour)
{
    // A new QPixmap holds undefined pixels until it is filled. Making one needs a running GUI
    // application.
    QPixmap p(size, size);
    p.fill(colour);
    return p;
}

// Each picture is made separately and so has its own cache key, which lets sameGlyph tell them
// apart. Members are built with the struct, so one can be created once the application object
// exists.
struct Pics
{
    QPixmap OutOn = pic(24, Qt::green);
    QPixmap OutOff = pic(24, Qt::gray);
    QPixmap AllOn = pic(16, Qt::darkGreen);
    QPixmap AllOff = pic(16, Qt::darkGray);
    QPixmap AllNot = pic(16, Qt::blue);
    QPixmap InOn = pic(40, Qt::red);
    QPixmap InOff = pic(40, Qt::black);
};

void initOut(OutputPanel &out, const Pics &p)
{
    // All five arguments have the same type, so a swapped pair would compile; the glyph checks in
    // outCreate are what would catch it.
    out.init(p.OutOn, p.OutOff, p.AllOn, p.AllOff, p.AllNot);
}

QList<QPoint> positions(const QList<QWidget *> &items)
{
    // Positions are relative to the parent panel, in item order, and can be read without showing
    // the widgets.
    QList<QPoint> at;
    for (QWidget *w : items)
        at << w->pos();
    return at;
}

template <typename Panel>
QList<QWidget *> items(const Panel &panel)
{
    // The three panels return different widget types from fGet, and the list converts them to
    // QWidget pointers. The list owns nothing; use it at once, because a change of count replaces
    // the items.
    QList<QWidget *> list;
    for (int i = 0; i < panel.itemsCount(); ++i)
        list << panel.fGet(i);
    return list;
}

bool sameGlyph(const QPixmap &a, const QPixmap &b)
{
    // Copies of a QPixmap share a cache key until one is modified, so this compares identity
    // rather than pixels. The null check is needed because two null pixmaps have equal keys and
    // would pass as a match.
    return !a.isNull() && a.cacheKey() == b.cacheKey();
}

// Centre of the slider's handle, found the way the slider's style finds it.
QPoint handleCenter(const QSlider *bar)
{
    // The handle moves with the value, so the result holds until the next change of value or size.
    // Callers ask again after setting a value.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.tickPosition = bar->tickPosition();
    opt.tickInterval = bar->tickInterval();
    // With this off, a horizontal left-to-right slider has its minimum at the left, so dragging
    // right raises the value.
    opt.upsideDown = false;
    opt.subControls = QStyle::SC_All;
    return bar->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, bar).center();
}

void flushDeletes()
{
    // Objects released with deleteLater wait for the event loop, which a test body does not return
    // to. A null receiver delivers the pending deletions for all objects at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QColor at(const QImage &image, int x, int y)
{
    // Building the QColor straight from the pixel value would drop alpha; fromRgba keeps it, which
    // the checks for fully transparent pixels rely on. The point must lie inside the image.
    return QColor::fromRgba(image.pixel(x, y));
}

// These are compared exactly, alpha included, so a matching pixel must be painted fully opaque and
// without blending.
const QColor Fill(0xE3, 0xF9, 0xE1);
const QColor Border(0xD3, 0xE8, 0xD0);
const QColor Dots(0xC7, 0xC7, 0xC7);

} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase first and cleanupTestCase
// last. A slot ending in _data fills the table for the test of the same name, which then runs once
// per row.
class TestIOPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void outCreate();
    void outGrid_data();
    void outGrid();
    void outCountChangeStartsOff();
    void outClicksOnlyReport();
    void outTitleBand();

    void inGrid_data();
    void inGrid();
    void inIndicators();

    void pwmGrid_data();
    void pwmGrid();
    void pwmStripDefaults();
    void pwmReleaseSendsDuty();
    void pwmKeyboardSendsNothing();
    void pwmPercentageWrite_data();
    void pwmPercentageWrite();
    void pwmFrequencyWrite();
    void pwmFrequencyClick_data();
    void pwmFrequencyClick();
    void pwmFrequencyUnassigned();

    void configStrip();
    void configClick_data();
    void configClick();

    void containerStack();
    void containerCounts();
    void outState_data();
    void outState();
    void inState();
    void containerForwardsEvents();
    void containerBackground();
    void holderFollowsReport();

private:
    // Removes the directory when the test object is destroyed, which comes after cleanupTestCase
    // has released the session that was given its path.
    QTemporaryDir m_dir;
    // Shared by the tests, which compare a shown glyph with these by cache key. Modifying one here
    // would detach it and break the match.
    Pics m_pics;
};

void TestIOPanel::initTestCase()
{
    // The path is usable only if the directory was created, so this comes before the session. A
    // failure here keeps the tests from running.
    QVERIFY(m_dir.isValid());
    testSessionSlot() = std::make_unique<ProgramSession>(m_dir.path(), QStringLiteral("en_US"));
    QVERIFY(testSessionSlot());
}

void TestIOPanel::cleanupTestCase()
{
    // Releases the session while the application object and the temporary directory still exist,
    // instead of leaving it to static destruction.
    testSessionSlot().reset();
}

// ---------------------------------------------------------------- outputs

void TestIOPanel::outCreate()
{
    // Before init the panel has its labels and control buttons but no output buttons, and fGet
    // answers null.
    OutputPanel out;
    QCOMPARE(out.itemsCount(), 0);
    QVERIFY(!out.fGet(0));
    QCOMPARE(out.titleLabel()->text(), QStringLiteral("Output IO control"));
    QCOMPARE(out.titleLabel()->pos(), QPoint(13, 3));
    QCOMPARE(out.titleLabel()->width(), 550);
    QCOMPARE(out.ctrlLabel()->text(), QStringLiteral("All output:"));
    QCOMPARE(out.ctrlLabel()->pos(), QPoint(13, 38));

    using All = OutputPanel::AllOutputs;
    // Each row ties a control button to its left edge, request, caption and glyph. The lefts are
    // 125 apart: a width of 110 and a gap of 15.
    const struct { GlyphButton *btn; int left; All which; const char *text; QPixmap glyph; } ctrl[] = {
        {out.ctrlOnButton(), 110, All::On, "All ON", m_pics.AllOn},
        {out.ctrlOffButton(), 235, All::Off, "All OFF", m_pics.AllOff},
        {out.ctrlNotButton(), 360, All::Invert, "All inversion", m_pics.AllNot},
    };
    initOut(out, m_pics);
    QSignalSpy requested(&out, &OutputPanel::allOutputsRequested);
    for (const auto &c : ctrl) {
        QCOMPARE(c.btn->geometry(), QRect(c.left, 33, 110, 30));
        c.btn->click();
        // takeFirst also empties the spy, so the next turn of the loop reads the request of its
        // own button and not an earlier one.
        QCOMPARE(requested.takeFirst().at(0).value<All>(), c.which);
        QCOMPARE(c.btn->text(), QString::fromLatin1(c.text));
        QVERIFY(sameGlyph(c.btn->glyph(), c.glyph));
    }

    // Init makes four buttons, OFF, named from 1, channels from 0.
    QCOMPARE(out.itemsCount(), 4);
    for (int i = 0; i < 4; ++i) {
        OutputButton *u = out.fGet(i);
        QVERIFY(u);
        QCOMPARE(u->text(), QStringLiteral(" Output%1").arg(i + 1));
        QCOMPARE(u->channel(), i);
        QCOMPARE(u->size(), QSize(120, 35));
        QVERIFY(!u->state());
        QVERIFY(sameGlyph(u->glyph(), m_pics.OutOff));
    }
    // Indices just past either end give null, so a caller can probe without checking the count
    // first.
    QVERIFY(!out.fGet(4));
    QVERIFY(!out.fGet(-1));
}

void TestIOPanel::outGrid_data()
{
    // Buttons are 120 by 35 and repeat every 130 across and 45 down from (20, 90). The height is
    // 101 plus 45 for each row: 4 outputs in 3 columns take 2 rows, 101 + 90 = 191.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<QPoint>>("at");

    // Where the buttons stay when no column fits, as the layout leaves them untouched.
    const QPoint origin(0, 0);
    QTest::newRow("440, 4: 3 columns") << 440 << 4 << 191
                                       << QList<QPoint>{{20, 90}, {150, 90}, {280, 90}, {20, 135}};
    QTest::newRow("556, 4: 3 columns") << 556 << 4 << 191
                                       << QList<QPoint>{{20, 90}, {150, 90}, {280, 90}, {20, 135}};
    // Together with the next row this fixes the threshold to the pixel: 159 holds one column, 158
    // holds none.
    QTest::newRow("159, 2: 1 column") << 159 << 2 << 191 << QList<QPoint>{{20, 90}, {20, 135}};
    QTest::newRow("158: no column, nothing moves") << 158 << 3 << 41 << QList<QPoint>{origin, origin, origin};
    QTest::newRow("0 outputs") << 440 << 0 << 101 << QList<QPoint>{};
    // 24 outputs in 3 columns make 8 rows, 101 + 8 * 45 = 461. The empty list makes the test skip
    // the full position check; it looks at the last button instead.
    QTest::newRow("24 outputs, 8 rows") << 556 << 24 << 461 << QList<QPoint>{};
}

void TestIOPanel::outGrid()
{
    QFETCH(int, width);
    QFETCH(int, count);
    QFETCH(int, height);
    QFETCH(QList<QPoint>, at);

    OutputPanel out;
    // 41 is a starting height that no laid-out grid in the table has, so a height still at 41
    // means that no layout took place.
    out.resize(width, 41);
    initOut(out, m_pics);
    // Attached after init, so it counts the reports of setItemsCount alone.
    QSignalSpy spy(&out, &OutputPanel::heightChanged);
    out.setItemsCount(count);
    QCOMPARE(out.itemsCount(), count);
    QCOMPARE(out.height(), height);
    // One report for a changed height, none where the width holds no column and the height stays
    // at 41.
    QCOMPARE(spy.count(), height == 41 ? 0 : 1);
    if (!spy.isEmpty())
        QCOMPARE(spy.at(0).at(0).toInt(), height);
    if (!at.isEmpty())
        QCOMPARE(positions(items(out)), at);
    if (count == 24) {
        // Index 23 falls in row 23 / 3 = 7 and column 23 % 3 = 2, so x is 20 + 2 * 130 = 280 and y
        // is 90 + 7 * 45 = 405.
        QCOMPARE(out.fGet(23)->pos(), QPoint(280, 90 + 7 * 45));
        QCOMPARE(out.fGet(23)->text(), QStringLiteral(" Output24"));
    }

    // The same layout again reports nothing.
    out.sizeChange();
    QCOMPARE(spy.count(), height == 41 ? 0 : 1);
    QCOMPARE(out.height(), height);
}

void TestIOPanel::outCountChangeStartsOff()
{
    OutputPanel out;
    out.resize(556, 41);
    initOut(out, m_pics);
    out.sizeChange();
    out.allOn();
    // A guarded pointer becomes null when the button is destroyed, so it can still be examined
    // after the count change has replaced the button.
    QPointer<OutputButton> old = out.fGet(0);
    for (int i = 0; i < 4; ++i) {
        QVERIFY(out.fGet(i)->state());
        QVERIFY(sameGlyph(out.fGet(i)->glyph(), m_pics.OutOn));
    }

    // Changing the count rebuilds all buttons rather than adding four, so the ON state set above
    // is lost even for the first four.
    out.setItemsCount(8);
    QCOMPARE(out.itemsCount(), 8);
    for (int i = 0; i < 8; ++i) {
        QVERIFY(!out.fGet(i)->state());
        QVERIFY(sameGlyph(out.fGet(i)->glyph(), m_pics.OutOff));
    }
    QVERIFY(!out.fGet(8));
    // The old button is still alive here, so its address cannot have been reused and the
    // comparison is meaningful. After the flush it would not be.
    QVERIFY(out.fGet(0) != old.data());
    // A replaced button lingers until the event loop frees it, but says nothing.
    QSignalSpy clicks(&out, &OutputPanel::outputToggled);
    QVERIFY(old);
    old->click();
    QCOMPARE(clicks.count(), 0);
    flushDeletes();
    QVERIFY(old.isNull());
    // findChildren also finds buttons that wait for deletion, so this must follow the flush;
    // before it the four old ones would be counted with the eight new.
    QCOMPARE(out.findChildren<OutputButton *>().size(), 8);

    out.allOn();
    out.allOff();
    QVERIFY(!out.fGet(7)->state());

    // A negative count leaves an empty grid.
    out.setItemsCount(-3);
    QCOMPARE(out.itemsCount(), 0);
    QCOMPARE(out.height(), 101);
}

void TestIOPanel::outClicksOnlyReport()
{
    OutputPanel out;
    out.resize(440, 41);
    initOut(out, m_pics);
    out.sizeChange();
    out.show();
    QVERIFY(QTest::qWaitForWindowExposed(&out));

    QSignalSpy clicks(&out, &OutputPanel::outputToggled);
    QSignalSpy ctrl(&out, &OutputPanel::allOutputsRequested);
    // Index 1, so the signal is expected to carry channel 1 although the caption reads Output2.
    OutputButton *second = out.fGet(1);
    QTest::mouseClick(second, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).toInt(), 1);
    // The click asks for a toggle but leaves the button OFF, in state and in glyph. Showing the
    // new state is left to whoever handles the signal.
    QVERIFY(!second->state());
    QVERIFY(sameGlyph(second->glyph(), m_pics.OutOff));
    QCOMPARE(ctrl.count(), 0);

    const QList<GlyphButton *> buttons{out.ctrlOnButton(), out.ctrlOffButton(), out.ctrlNotButton()};
    for (GlyphButton *b : buttons)
        QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(ctrl.count(), 3);
    using All = OutputPanel::AllOutputs;
    const QList<All> asked{All::On, All::Off, All::Invert};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(ctrl.at(i).at(0).value<All>(), asked.at(i));
    // Still the one click from above: the three control buttons report through their own signal
    // and do not pass for single outputs.
    QCOMPARE(clicks.count(), 1);
    for (int i = 0; i < 4; ++i)
        QVERIFY(!out.fGet(i)->state());
}

void TestIOPanel::outTitleBand()
{
    OutputPanel out;
    out.resize(440, 41);
    initOut(out, m_pics);
    out.sizeChange();
    // The canvas spans the whole panel and is transparent where nothing is drawn: a filled band
    // with a border in rows 0 to 25, then a dotted separator at row 70.
    const QImage &c = out.titleImage()->canvas();
    // Drawn again after the first layout grew the panel past the separator.
    QCOMPARE(c.size(), QSize(440, 191));
    QCOMPARE(out.titleImage()->geometry(), out.rect());
    QCOMPARE(at(c, 0, 0), Border);
    QCOMPARE(at(c, 439, 25), Border);
    QCOMPARE(at(c, 5, 5), Fill);
    // The first row below the band; zero alpha lets the panel's background show through.
    QCOMPARE(at(c, 5, 26).alpha(), 0);
    QCOMPARE(at(c, 5, 70), Dots);
    QVERIFY(at(c, 6, 70) != Dots);   // dotted
    int dots = 0;
    // Scans the full row, so a stray dot outside 5 to 429 fails as surely as a missing separator.
    for (int x = 0; x < c.width(); ++x) {
        if (at(c, x, 70) == Dots) {
            ++dots;
            QVERIFY2(x >= 5 && x < 430, qPrintable(QString::number(x)));   // ends before x 430
        }
        QCOMPARE(at(c, x, 69).alpha(), 0);   // nothing above the separator
    }
    // The allowed span is 425 pixels wide. Without this lower bound, a separator that stopped
    // after a few dots would pass the loop.
    QVERIFY(dots > 100);
}

// ---------------------------------------------------------------- inputs

void TestIOPanel::inGrid_data()
{
    // Indicators are 60 square and repeat every 70 both ways from (20, 36). The height is 46 plus
    // 70 for each row: 10 inputs in 6 columns take 2 rows, 46 + 140 = 186.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<QPoint>>("at");

    QTest::newRow("556, 4: one row") << 556 << 4 << 116
                                     << QList<QPoint>{{20, 36}, {90, 36}, {160, 36}, {230, 36}};
    QTest::newRow("556, 10: two rows") << 556 << 10 << 186
                                       << QList<QPoint>{{20, 36}, {90, 36}, {160, 36}, {230, 36}, {300, 36},
                                                        {370, 36}, {20, 106}, {90, 106}, {160, 106}, {230, 106}};
    QTest::newRow("100, 2: 1 column") << 100 << 2 << 186 << QList<QPoint>{{20, 36}, {20, 106}};
    // One pixel under the narrowest width that holds a column: the indicators stay at the origin
    // and the height stays at 41.
    QTest::newRow("99: no column") << 99 << 2 << 41 << QList<QPoint>{{0, 0}, {0, 0}};
    QTest::newRow("0 inputs") << 556 << 0 << 46 << QList<QPoint>{};
}

void TestIOPanel::inGrid()
{
    QFETCH(int, width);
    QFETCH(int, count);
    QFETCH(int, height);
    QFETCH(QList<QPoint>, at);

    InputPanel in;
    in.resize(width, 41);
    in.init(m_pics.InOn, m_pics.InOff);
    QSignalSpy spy(&in, &InputPanel::heightChanged);
    in.setItemsCount(count);
    QCOMPARE(in.itemsCount(), count);
    QCOMPARE(in.height(), height);
    QCOMPARE(spy.count(), height == 41 ? 0 : 1);
    // Compared for each row of the table, including the one without inputs, where both lists are
    // empty.
    QCOMPARE(positions(items(in)), at);
}

void TestIOPanel::inIndicators()
{
    // Like the outputs, the panel is empty until init gives it its two pictures and makes four
    // indicators.
    InputPanel in;
    QCOMPARE(in.itemsCount(), 0);
    QCOMPARE(in.titleLabel()->text(), QStringLiteral("Input IO Display"));
    QCOMPARE(in.titleLabel()->pos(), QPoint(14, 3));
    in.resize(556, 41);
    in.init(m_pics.InOn, m_pics.InOff);
    in.sizeChange();
    QCOMPARE(in.itemsCount(), 4);
    QCOMPARE(in.height(), 116);
    QCOMPARE(at(in.titleImage()->canvas(), 555, 25), Border);
    QCOMPARE(at(in.titleImage()->canvas(), 300, 10), Fill);

    // Index and channel count from 0 while the caption counts from 1, so index 2 is Input3.
    InputIndicator *third = in.fGet(2);
    QCOMPARE(third->nameLabel()->text(), QStringLiteral(" Input3  "));
    QCOMPARE(third->channel(), 2);
    QCOMPARE(third->size(), QSize(60, 60));
    // The 40 pixel picture is centred in the 60 pixel indicator, 10 on each side, and the caption
    // starts 5 pixels below it.
    QCOMPARE(third->stateImage()->geometry(), QRect(10, 0, 40, 40));
    QCOMPARE(third->nameLabel()->pos(), QPoint(13, 45));
    QVERIFY(!third->state());
    QVERIFY(sameGlyph(third->stateImage()->picture(), m_pics.InOff));
    third->setState(true);
    QVERIFY(sameGlyph(third->stateImage()->picture(), m_pics.InOn));
    QVERIFY(!in.fGet(4));

    // The third indicator was ON just before; a change of count makes new ones, which start OFF.
    in.setItemsCount(6);
    QVERIFY(!in.fGet(2)->state());
    QVERIFY(sameGlyph(in.fGet(2)->stateImage()->picture(), m_pics.InOff));
}

// ---------------------------------------------------------------- PWM

void TestIOPanel::pwmGrid_data()
{
    // Strips are 240 by 113 and repeat every 250 across and 123 down from (20, 36). The height is
    // 46 plus 123 for each row: 3 strips in 2 columns take 2 rows, 46 + 246 = 292.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<QPoint>>("at");

    QTest::newRow("556, 2: 2 columns") << 556 << 2 << 169 << QList<QPoint>{{20, 36}, {270, 36}};
    QTest::newRow("556, 3: 2 rows") << 556 << 3 << 292 << QList<QPoint>{{20, 36}, {270, 36}, {20, 159}};
    // 280 is the narrowest width with one column, and 279 in the next row has none.
    QTest::newRow("280, 2: 1 column") << 280 << 2 << 292 << QList<QPoint>{{20, 36}, {20, 159}};
    QTest::newRow("279: no column") << 279 << 2 << 41 << QList<QPoint>{{0, 0}, {0, 0}};
    QTest::newRow("0 channels") << 556 << 0 << 46 << QList<QPoint>{};
}

void TestIOPanel::pwmGrid()
{
    QFETCH(int, width);
    QFETCH(int, count);
    QFETCH(int, height);
    QFETCH(QList<QPoint>, at);

    PwmPanel pwm;
    // This panel needs no pictures and so no init; its strips exist from construction.
    QCOMPARE(pwm.itemsCount(), 2);   // made with two strips
    pwm.resize(width, 41);
    QSignalSpy spy(&pwm, &PwmPanel::heightChanged);
    pwm.setItemsCount(count);
    QCOMPARE(pwm.height(), height);
    QCOMPARE(spy.count(), height == 41 ? 0 : 1);
    QCOMPARE(positions(items(pwm)), at);
    for (int i = 0; i < count; ++i)
        QCOMPARE(pwm.fGet(i)->size(), QSize(240, 113));
}

void TestIOPanel::pwmStripDefaults()
{
    PwmPanel pwm;
    QCOMPARE(pwm.titleLabel()->text(), QStringLiteral("PWM IO Control"));
    PwmChannelControl *s = pwm.fGet(1);
    QVERIFY(s);
    QVERIFY(!pwm.fGet(2));
    QCOMPARE(s->channel(), 1);
    QCOMPARE(s->nameLabel()->text(), QStringLiteral(" PWM2  "));
    QVERIFY(s->nameLabel()->font().bold());
    // Percentage and frequency hold the last values written by setter and start at 0. They are
    // separate from what the controls show, where the slider starts at 10 and the box at 200.
    QCOMPARE(s->percentage(), 0);
    QCOMPARE(s->frequency(), 0);

    DutySlider *bar = s->trackBar();
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->tickInterval(), 10);
    QCOMPARE(bar->value(), 10);
    QCOMPARE(s->percentageLabel()->text(), QStringLiteral("Percentage:10%"));

    QComboBox *box = s->frequencyBox();
    QVERIFY(box->isEditable());
    const QStringList presets{"14", "25", "50", "100", "200", "400", "800", "1700", "3500", "7000", "14000"};
    QStringList listed;
    for (int i = 0; i < box->count(); ++i)
        listed << box->itemText(i);
    QCOMPARE(listed, presets);
    QCOMPARE(box->currentIndex(), 4);
    QCOMPARE(box->currentText(), QStringLiteral("200"));
    QCOMPARE(box->lineEdit()->maxLength(), 5);
    QCOMPARE(s->frequencyButton()->text(), QStringLiteral("Config"));
    QCOMPARE(s->frequencyLabel()->text(), QStringLiteral("Frequency:"));

    // Most places must match exactly in x, y and width. Heights are lower bounds, since a font may
    // need more room.
    const struct { QWidget *w; QRect r; } place[] = {
        {s->nameLabel(), {15, 13, 120, 13}},       {s->percentageLabel(), {147, 13, 120, 13}},
        {bar, {11, 32, 230, 33}},                  {s->frequencyLabel(), {15, 80, 120, 13}},
        {box, {57, 76, 80, 21}},                   {s->frequencyButton(), {143, 74, 85, 25}},
    };
    for (const auto &p : place) {
        // The box and its button may sit further right to keep the caption readable.
        if (p.w == box || p.w == s->frequencyButton())
            QVERIFY(p.w->x() >= p.r.x());
        else
            QCOMPARE(p.w->x(), p.r.x());
        QCOMPARE(p.w->y(), p.r.y());
        if (p.w == box)
            QVERIFY(p.w->width() <= p.r.width());
        else
            QCOMPARE(p.w->width(), p.r.width());
        QVERIFY(p.w->height() >= p.r.height());
    }
    // The largest preset still fits the box, and the button follows it.
    QVERIFY(box->fontMetrics().horizontalAdvance(QStringLiteral("14000")) < box->width() - 20);
    // QRect::right() is left + width - 1, the last pixel inside, so a greater x means the button
    // begins clear of the box.
    QVERIFY(s->frequencyButton()->x() > box->geometry().right());
    const QLabel *caption = s->frequencyLabel();
    // The caption label is 120 wide and reaches under the box, so the drawn text is measured
    // instead of the label's geometry.
    QVERIFY(caption->x() + caption->fontMetrics().horizontalAdvance(caption->text()) < box->x());
    // Still inside the narrowest strip.
    QVERIFY(s->frequencyButton()->geometry().right() < 279);
}

void TestIOPanel::pwmReleaseSendsDuty()
{
    PwmPanel pwm;
    pwm.resize(556, 41);
    pwm.sizeChange();
    pwm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pwm));
    QSignalSpy spy(&pwm, &PwmPanel::dutyChosen);
    PwmChannelControl *first = pwm.fGet(0);
    DutySlider *bar = first->trackBar();

    // The press must land on the handle; pressing the groove could page the value instead of
    // starting a drag.
    const QPoint handle = handleCenter(bar);
    QTest::mousePress(bar, Qt::LeftButton, {}, handle);
    QPoint p = handle;
    // Moves one pixel at a time so that no value is skipped: the slider is 230 wide for 100 steps,
    // about two pixels per step. The width bound ends the loop if 75 is not reached, and the next
    // check then fails.
    while (bar->value() < 75 && p.x() < bar->width()) {
        p.rx() += 1;
        QTest::mouseMove(bar, p);
    }
    QCOMPARE(bar->value(), 75);
    QCOMPARE(first->percentageLabel()->text(), QStringLiteral("Percentage:75%"));
    QCOMPARE(spy.count(), 0);   // dragging sends nothing
    // Released where the drag stopped, so the value does not move again between the last check and
    // the report.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, p);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 0);
    QCOMPARE(spy.at(0).at(1).toInt(), 75);
    QCOMPARE(first->percentage(), 0);   // only the device's answer sets it
}

void TestIOPanel::pwmKeyboardSendsNothing()
{
    PwmPanel pwm;
    QSignalSpy spy(&pwm, &PwmPanel::dutyChosen);
    DutySlider *bar = pwm.fGet(0)->trackBar();
    QTest::keyClick(bar, Qt::Key_Right);
    QTest::keyClick(bar, Qt::Key_Right);
    // From the starting 10, two key presses of one step each give 12. The caption follows the
    // slider, but the duty is sent on a mouse release, so keys change the display without a
    // report.
    QCOMPARE(bar->value(), 12);
    QCOMPARE(pwm.fGet(0)->percentageLabel()->text(), QStringLiteral("Percentage:12%"));
    QCOMPARE(spy.count(), 0);
}

void TestIOPanel::pwmPercentageWrite_data()
{
    // The written value is kept as given, while the slider and caption show it limited to 0 to
    // 100.
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("shown");
    QTest::newRow("30") << 30 << 30;
    QTest::newRow("150 shows 100") << 150 << 100;
    QTest::newRow("-5 shows 0") << -5 << 0;
    // The slider already stands at 10, so QSlider emits no valueChanged; the caption and stored
    // value must be right without it.
    QTest::newRow("10, the start position") << 10 << 10;
}

void TestIOPanel::pwmPercentageWrite()
{
    QFETCH(int, value);
    QFETCH(int, shown);
    PwmPanel pwm;
    QSignalSpy spy(&pwm, &PwmPanel::dutyChosen);
    PwmChannelControl *s = pwm.fGet(0);
    s->setPercentage(value);
    // The stored value is not limited: after writing 150 it reads 150 while the slider shows 100.
    QCOMPARE(s->percentage(), value);
    QCOMPARE(s->trackBar()->value(), shown);
    QCOMPARE(s->percentageLabel()->text(), QStringLiteral("Percentage:%1%").arg(shown));
    // A written value must not be reported as a choice, or each answer shown here would go out
    // again as a new command.
    QCOMPARE(spy.count(), 0);
}

void TestIOPanel::pwmFrequencyWrite()
{
    PwmPanel pwm;
    PwmChannelControl *s = pwm.fGet(1);
    // 1000 is not among the presets, so the text has to be placed in the editable box rather than
    // selected by index.
    s->setFrequency(1000);
    QCOMPARE(s->frequency(), 1000);
    QCOMPARE(s->frequencyBox()->currentText(), QStringLiteral("1000"));
    // Five digits, the longest text the box accepts with its maximum length of 5.
    s->setFrequency(65535);
    QCOMPARE(s->frequencyBox()->currentText(), QStringLiteral("65535"));
    QCOMPARE(s->frequencyBox()->count(), 11);   // a written value is not added to the list
}

void TestIOPanel::pwmFrequencyClick_data()
{
    // The strip checks that the text is an integer, not that it is in range: 65536 and -5 are
    // passed on. Text that is not a number yields a message quoting it and no frequency.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("raised");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("message");

    QTest::newRow("preset") << "200" << true << 200 << QString();
    QTest::newRow("65536 passes, refused later") << "65536" << true << 65536 << QString();
    QTest::newRow("negative passes, refused later") << "-5" << true << -5 << QString();
    QTest::newRow("letters") << "abc" << false << 0 << "'abc' is not a valid integer value";
    QTest::newRow("empty") << "" << false << 0 << "'' is not a valid integer value";
}

void TestIOPanel::pwmFrequencyClick()
{
    QFETCH(QString, text);
    QFETCH(bool, raised);
    QFETCH(int, value);
    QFETCH(QString, message);

    PwmPanel pwm;
    pwm.setItemsCount(2);   // rebuilt strips report as well
    pwm.resize(556, 41);
    pwm.sizeChange();
    pwm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pwm));
    QSignalSpy spy(&pwm, &PwmPanel::frequencyChosen);
    QSignalSpy rejected(&pwm, &PwmPanel::frequencyRejected);
    PwmChannelControl *second = pwm.fGet(1);
    second->frequencyBox()->setEditText(text);
    QTest::mouseClick(second->frequencyButton(), Qt::LeftButton);

    // A click ends in exactly one of the two signals: the chosen frequency or the rejection.
    QCOMPARE(spy.count(), raised ? 1 : 0);
    if (raised) {
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
        QCOMPARE(spy.at(0).at(1).toInt(), value);
        QVERIFY(rejected.isEmpty());
    } else {
        QCOMPARE(texts(rejected), QStringList{message});
    }
    // Choosing a frequency does not store it, whether the text was accepted or not; setFrequency
    // does that.
    QCOMPARE(second->frequency(), 0);
}

void TestIOPanel::pwmFrequencyUnassigned()
{
    // A strip nobody listens to converts nothing and shows nothing.
    PwmChannelControl strip(0);
    QSignalSpy rejected(&strip, &PwmChannelControl::frequencyRejected);
    strip.frequencyBox()->setEditText(QStringLiteral("abc"));
    strip.frequencyButton()->click();
    QVERIFY(rejected.isEmpty());

    // The spy connects to frequencyChosen, and that connection is what makes the strip act. The
    // same click with the same text was silent before, although frequencyRejected already had a
    // listener.
    QSignalSpy spy(&strip, &PwmChannelControl::frequencyChosen);
    strip.frequencyButton()->click();
    QCOMPARE(rejected.size(), 1);
    QCOMPARE(spy.count(), 0);
}

// ---------------------------------------------------------------- counts strip

void TestIOPanel::configStrip()
{
    IoCountsPanel strip;
    // The edits are 85 wide and start 104 apart, which leaves 19 between them. Outputs stand first
    // here, whereas countsApplied gives inputs first.
    const struct { LabeledEdit *e; int left; const char *label; const char *text; } edits[] = {
        {strip.outputsEdit(), 32, "Output IO Count  ", "4"},
        {strip.inputsEdit(), 136, "Input IO Count  ", "4"},
        {strip.pwmEdit(), 240, "PWM Count  ", "2"},
    };
    for (const auto &e : edits) {
        QCOMPARE(e.e->geometry().topLeft(), QPoint(e.left, 32));
        QCOMPARE(e.e->width(), 85);
        QCOMPARE(e.e->text(), QString::fromLatin1(e.text));
        QLabel *l = e.e->editLabel();
        QCOMPARE(l->text(), QString::fromLatin1(e.label));
        // Each label is a child of the strip and not of its edit, so its coordinates compare
        // directly with the edit's.
        QCOMPARE(l->parentWidget(), &strip);
        QCOMPARE(l->x(), e.left);
        // 80 as designed, wider where the font needs it, short of the next edit.
        QVERIFY(l->width() >= 80 && l->width() <= 100);
        // The label texts end in blanks, which need not fit, so only the visible part is measured.
        QVERIFY(l->fontMetrics().horizontalAdvance(l->text().trimmed()) <= l->width());
        // bottom() is the last row inside the label, so one more is the first row below it; a gap
        // of 3 then reaches the edit's top at 32.
        QCOMPARE(l->geometry().bottom() + 1 + 3, 32);   // above the edit
    }
    QCOMPARE(strip.applyButton()->geometry(), QRect(350, 26, 120, 30));
    QCOMPARE(strip.applyButton()->text(), QStringLiteral("IO Config"));
}

void TestIOPanel::configClick_data()
{
    // All three texts must be integers for the signal to be raised, and one bad field holds back
    // the other two. Ranges are not checked, so -1 passes.
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("pwm");
    QTest::addColumn<bool>("raised");
    QTest::addColumn<QList<int>>("counts");

    QTest::newRow("20 4 2") << "20" << "4" << "2" << true << QList<int>{20, 4, 2};
    QTest::newRow("over the limits passes") << "20" << "5" << "3" << true << QList<int>{20, 5, 3};
    QTest::newRow("negative passes") << "-1" << "4" << "2" << true << QList<int>{-1, 4, 2};
    QTest::newRow("letter in output") << "4" << "x" << "2" << false << QList<int>{};
    QTest::newRow("empty PWM") << "4" << "4" << "" << false << QList<int>{};
}

void TestIOPanel::configClick()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, pwm);
    QFETCH(bool, raised);
    QFETCH(QList<int>, counts);

    IoCountsPanel strip;
    QSignalSpy spy(&strip, &IoCountsPanel::countsApplied);
    strip.inputsEdit()->setText(in);
    strip.outputsEdit()->setText(out);
    strip.pwmEdit()->setText(pwm);
    strip.applyButton()->click();
    QCOMPARE(spy.count(), raised ? 1 : 0);
    // Arguments come as inputs, outputs, PWM. The outer parentheses keep the macro from splitting
    // the braced list at its commas.
    if (raised)
        QCOMPARE((QList<int>{spy.at(0).at(0).toInt(), spy.at(0).at(1).toInt(), spy.at(0).at(2).toInt()}), counts);
}

// ---------------------------------------------------------------- container

namespace {

// The container as the main window sets it up.
struct Area
{
    // Makes four inputs and four outputs but does no layout; a test calls sizeChange or sets a
    // count for that. The height of 600 is less than the 671 that the default counts need at this
    // width.
    explicit Area(const Pics &p, int width = 600)
    {
        ctrl.resize(width, 600);
        ctrl.inputPanel()->init(p.InOn, p.InOff);
        ctrl.outputPanel()->init(p.OutOn, p.OutOff, p.AllOn, p.AllOff, p.AllNot);
    }
    IoControlArea ctrl;
};

} // namespace

void TestIOPanel::containerStack()
{
    Area a(m_pics);
    IoControlArea &c = a.ctrl;
    QCOMPARE(c.titleLabel()->text(), QStringLiteral("Device IO Control section"));
    QCOMPARE(c.titleLabel()->pos(), QPoint(25, 10));
    QVERIFY(c.titleLabel()->font().bold());
    QCOMPARE(c.infoLabel()->text(), QStringLiteral("Configure and control on the Tarvex the input, output, PWM"));
    QCOMPARE(c.infoLabel()->pos(), QPoint(25, 31));
    QCOMPARE(c.outCount(), 4);
    QCOMPARE(c.inCount(), 4);
    QCOMPARE(c.pwmCount(), 2);

    QSignalSpy report(&c, &IoControlArea::neededHeightChanged);
    c.sizeChange();
    // The strip has margins of 15, 600 - 30 = 570, and the panels 22, 600 - 44 = 556. Going down,
    // each panel starts 15 below the one before: 140 + 191 + 15 = 346, then 346 + 116 + 15 = 477.
    QCOMPARE(c.configStrip()->geometry(), QRect(15, 60, 570, 80));
    QCOMPARE(c.outputPanel()->geometry(), QRect(22, 140, 556, 191));
    QCOMPARE(c.inputPanel()->geometry(), QRect(22, 346, 556, 116));
    QCOMPARE(c.pwmPanel()->geometry(), QRect(22, 477, 556, 169));
    QVERIFY(!report.isEmpty());
    // The PWM panel ends at 477 + 169 = 646, and 25 are left below it.
    QCOMPARE(report.last().at(0).toInt(), 671);

    // Nothing changed: no new report.
    const int reports = report.count();
    c.sizeChange();
    QCOMPARE(report.count(), reports);

    // A wider area keeps the margins.
    c.resize(800, 671);
    c.sizeChange();
    QCOMPARE(c.configStrip()->width(), 770);
    QCOMPARE(c.outputPanel()->width(), 756);
    QCOMPARE(c.inputPanel()->width(), 756);
    QCOMPARE(c.outputPanel()->height(), 146);   // 5 columns: one row of outputs
    QCOMPARE(c.inputPanel()->y(), 140 + 146 + 15);
    // The outputs lose one row of 45 while inputs and PWM strips keep one row each, so everything
    // below moves up and the need falls to 626.
    QCOMPARE(report.last().at(0).toInt(), 671 - 45);
}

void TestIOPanel::containerCounts()
{
    Area a(m_pics);
    IoControlArea &c = a.ctrl;
    // The first layout is done before the spy is attached, so its report is not counted below.
    c.sizeChange();
    QSignalSpy report(&c, &IoControlArea::neededHeightChanged);

    c.setOutCount(8);
    QCOMPARE(c.outCount(), 8);
    QVERIFY(c.outputPanel()->fGet(7));
    QCOMPARE(c.configStrip()->outputsEdit()->text(), QStringLiteral("8"));
    // Eight outputs in 3 columns take 3 rows, 101 + 3 * 45 = 236. The panels below shift down:
    // inputs to 391, PWM to 522, and the needed height becomes 716.
    QCOMPARE(c.outputPanel()->height(), 236);
    QCOMPARE(c.inputPanel()->y(), 140 + 236 + 15);
    QCOMPARE(c.pwmPanel()->y(), 391 + 116 + 15);
    QCOMPARE(report.count(), 1);
    QCOMPARE(report.last().at(0).toInt(), 522 + 169 + 25);

    // Same count again: new buttons, same height, no report.
    QPointer<OutputButton> old = c.outputPanel()->fGet(0);
    c.outputPanel()->fGet(0)->setState(true);
    c.setOutCount(8);
    QVERIFY(c.outputPanel()->fGet(0) != old.data());
    QVERIFY(!c.outputPanel()->fGet(0)->state());
    QCOMPARE(report.count(), 1);

    c.setInCount(20);
    QCOMPARE(c.configStrip()->inputsEdit()->text(), QStringLiteral("20"));
    QCOMPARE(c.inCount(), 20);
    // 20 inputs in 6 columns take 4 rows, so the height is 326 and the PWM panel moves to 391 +
    // 326 + 15 = 732.
    QCOMPARE(c.inputPanel()->height(), 46 + 4 * 70);   // 6 columns
    c.setPwmCount(1);
    QCOMPARE(c.configStrip()->pwmEdit()->text(), QStringLiteral("1"));
    QCOMPARE(c.pwmCount(), 1);
    // One strip fills the same single row as two did, so the height stays and the last report is
    // still 732 + 169 + 25 = 926.
    QCOMPARE(c.pwmPanel()->height(), 169);
    QCOMPARE(report.last().at(0).toInt(), c.pwmPanel()->y() + 169 + 25);
}

void TestIOPanel::outState_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("bits");
    QTest::addColumn<QList<bool>>("states");

    // Short names so that a row of states reads like a picture: X is ON, o is OFF.
    const bool X = true, o = false;
    // The lowest bit of the first byte is output 1. 0x81 has bits 0 and 7 set, which are outputs 1
    // and 8.
    QTest::newRow("0x81, 8 outputs") << 8 << QByteArray("\x81", 1) << QList<bool>{X, o, o, o, o, o, o, X};
    // The second byte goes on at output 9. 0x0A has bits 1 and 3 set, which are outputs 10 and 12.
    QTest::newRow("12 outputs, second byte") << 12 << QByteArray("\x81\x0A", 2)
                                             << QList<bool>{X, o, o, o, o, o, o, X, o, X, o, X};
    // The explicit length is needed, since a zero byte would otherwise end the string and leave an
    // empty set. One byte covers outputs 1 to 8; the other four keep their state.
    QTest::newRow("short set keeps the rest") << 12 << QByteArray("\x00", 1)
                                              << QList<bool>{o, o, o, o, o, o, o, o, X, X, X, X};
    QTest::newRow("empty set keeps all") << 4 << QByteArray() << QList<bool>{X, X, X, X};
    QTest::newRow("extra bytes are ignored") << 2 << QByteArray("\x02\xFF\xFF", 3) << QList<bool>{o, X};
}

void TestIOPanel::outState()
{
    QFETCH(int, count);
    QFETCH(QByteArray, bits);
    QFETCH(QList<bool>, states);

    Area a(m_pics);
    a.ctrl.setOutCount(count);
    // Starting from all ON makes an output that the bits do not reach visible as one that stayed
    // ON.
    a.ctrl.outputPanel()->allOn();
    a.ctrl.setOutState(bits);
    QList<bool> shown;
    for (int i = 0; i < count; ++i)
        shown << a.ctrl.outputPanel()->fGet(i)->state();
    QCOMPARE(shown, states);
    QVERIFY(sameGlyph(a.ctrl.outputPanel()->fGet(0)->glyph(), states.at(0) ? m_pics.OutOn : m_pics.OutOff));
}

void TestIOPanel::inState()
{
    Area a(m_pics);
    a.ctrl.setInCount(10);
    // Same bit order as the outputs: 0x05 sets inputs 1 and 3, and 0x02 in the second byte sets
    // input 10.
    a.ctrl.setInState(QByteArray("\x05\x02", 2));
    QList<bool> shown;
    for (int i = 0; i < 10; ++i)
        shown << a.ctrl.inputPanel()->fGet(i)->state();
    QCOMPARE(shown, (QList<bool>{true, false, true, false, false, false, false, false, false, true}));
    QVERIFY(sameGlyph(a.ctrl.inputPanel()->fGet(0)->stateImage()->picture(), m_pics.InOn));
    QVERIFY(sameGlyph(a.ctrl.inputPanel()->fGet(1)->stateImage()->picture(), m_pics.InOff));

    a.ctrl.setInState(QByteArray("\x00", 1));   // input 10 keeps its bit
    QVERIFY(!a.ctrl.inputPanel()->fGet(0)->state());
    QVERIFY(a.ctrl.inputPanel()->fGet(9)->state());
}

void TestIOPanel::containerForwardsEvents()
{
    Area a(m_pics);
    IoControlArea &c = a.ctrl;
    c.resize(600, 671);
    c.sizeChange();
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));

    // The spies sit on the container and the clicks go to the inner widgets, so each count shows
    // that the signal was passed on once.
    QSignalSpy out(&c, &IoControlArea::outputToggled);
    QSignalSpy ctrl(&c, &IoControlArea::allOutputsRequested);
    QSignalSpy duty(&c, &IoControlArea::pwmDutyChosen);
    QSignalSpy freq(&c, &IoControlArea::pwmFrequencyChosen);
    QSignalSpy rejected(&c, &IoControlArea::pwmFrequencyRejected);
    QSignalSpy config(&c, &IoControlArea::countsApplied);

    QTest::mouseClick(c.outputPanel()->fGet(2), Qt::LeftButton);
    QCOMPARE(out.count(), 1);
    QCOMPARE(out.at(0).at(0).toInt(), 2);

    QTest::mouseClick(c.outputPanel()->ctrlNotButton(), Qt::LeftButton);
    QCOMPARE(ctrl.count(), 1);
    QCOMPARE(ctrl.at(0).at(0).value<OutputPanel::AllOutputs>(), OutputPanel::AllOutputs::Invert);

    PwmChannelControl *second = c.pwmPanel()->fGet(1);
    // Setting the value in code sends nothing. The press and release on the handle below, without
    // a move, then report the 40 already shown. The handle is located after this line because it
    // moves with the value.
    second->trackBar()->setValue(40);
    QTest::mousePress(second->trackBar(), Qt::LeftButton, {}, handleCenter(second->trackBar()));
    QTest::mouseRelease(second->trackBar(), Qt::LeftButton, {}, handleCenter(second->trackBar()));
    QCOMPARE(duty.count(), 1);
    QCOMPARE(duty.at(0).at(0).toInt(), 1);
    QCOMPARE(duty.at(0).at(1).toInt(), 40);

    second->frequencyBox()->setEditText(QStringLiteral("65535"));
    QTest::mouseClick(second->frequencyButton(), Qt::LeftButton);
    QCOMPARE(freq.count(), 1);
    QCOMPARE(freq.at(0).at(0).toInt(), 1);
    QCOMPARE(freq.at(0).at(1).toInt(), 65535);
    second->frequencyBox()->setEditText(QStringLiteral("1k"));
    QTest::mouseClick(second->frequencyButton(), Qt::LeftButton);
    // The rejected text leaves the frequency count at 1; the message goes out through the separate
    // signal.
    QCOMPARE(freq.count(), 1);
    QCOMPARE(texts(rejected), QStringList{QStringLiteral("'1k' is not a valid integer value")});

    c.configStrip()->inputsEdit()->setText(QStringLiteral("20"));
    QTest::mouseClick(c.configStrip()->applyButton(), Qt::LeftButton);
    QCOMPARE(config.count(), 1);
    // The order is inputs, outputs, PWM: the edited 20 first, then the untouched defaults 4 and 2.
    QCOMPARE(config.at(0).at(0).toInt(), 20);
    QCOMPARE(config.at(0).at(1).toInt(), 4);
    QCOMPARE(config.at(0).at(2).toInt(), 2);
    c.configStrip()->outputsEdit()->setText(QStringLiteral("a"));
    QTest::mouseClick(c.configStrip()->applyButton(), Qt::LeftButton);
    QCOMPARE(config.count(), 1);
    // Still the one from the frequency box: a bad count is dropped without using the PWM rejection
    // signal.
    QCOMPARE(rejected.size(), 1);

    // The panels changed nothing by themselves.
    QVERIFY(!c.outputPanel()->fGet(2)->state());
    QCOMPARE(c.outCount(), 4);
}

void TestIOPanel::containerBackground()
{
    Area a(m_pics);
    // 671 is the height the default counts need at width 600, so the backgrounds are checked at
    // the settled size.
    a.ctrl.resize(600, 671);
    a.ctrl.sizeChange();
    const QImage &green = a.ctrl.backGreen()->canvas();
    QCOMPARE(green.size(), QSize(600, 671));
    QCOMPARE(at(green, 0, 0), Border);
    QCOMPARE(at(green, 599, 670), Border);
    QCOMPARE(at(green, 3, 3), Fill);
    // One pixel outside the counts strip at (15, 60), with 14 left at each side: 600 - 28 = 572.
    // The bottom edge is 59 + 596 = 655, 16 above the area's end.
    QCOMPARE(a.ctrl.backWhite()->geometry(), QRect(14, 59, 572, 596));
    const QImage &white = a.ctrl.backWhite()->canvas();
    // Canvas coordinates start at the white area's own corner, so (571, 595) is its last pixel.
    QCOMPARE(at(white, 0, 0), Border);
    QCOMPARE(at(white, 571, 595), Border);
    QCOMPARE(at(white, 5, 5), QColor(Qt::white));
    // Green lies behind white, both behind every control.
    const QObjectList kids = a.ctrl.children();
    QCOMPARE(kids.indexOf(a.ctrl.backGreen()), 0);
    QCOMPARE(kids.indexOf(a.ctrl.backWhite()), 1);
}

void TestIOPanel::holderFollowsReport()
{
    // The main window's part: the holder takes the reported height and asks
    // for a new layout whenever it is resized.
    QWidget holder;
    holder.resize(600, 200);
    // Declared after its parent, so it is destroyed first and removes itself from the holder. In
    // the other order the holder would delete an object on the stack.
    IoControlArea c(&holder);
    QCOMPARE(c.geometry(), holder.rect());
    c.inputPanel()->init(m_pics.InOn, m_pics.InOff);
    c.outputPanel()->init(m_pics.OutOn, m_pics.OutOff, m_pics.AllOn, m_pics.AllOff, m_pics.AllNot);
    // The report does not resize the area itself. It passes through the holder, and the area
    // follows its holder's size.
    connect(&c, &IoControlArea::neededHeightChanged, &holder,
            [&holder](int height) { holder.resize(holder.width(), height); });
    holder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&holder));
    c.sizeChange();
    QCOMPARE(holder.height(), 671);
    QCOMPARE(c.geometry(), QRect(0, 0, 600, 671));
    // The first call ran while the area was still 200 high; this one lays out the backgrounds at
    // the height that came of it.
    c.sizeChange();
    QCOMPARE(c.backWhite()->geometry(), QRect(14, 59, 572, 596));

    // 44 is twice the panel margin of 22, which leaves the panels exactly 440.
    holder.resize(440 + 44, 671);
    QCOMPARE(c.width(), 484);
    QCOMPARE(c.outputPanel()->width(), 440);   // anchored before any new layout
    c.sizeChange();
    // 440 still holds 3 columns of outputs, so two rows remain, and the four inputs still fit in
    // one.
    QCOMPARE(c.outputPanel()->height(), 191);
    QCOMPARE(c.inputPanel()->height(), 116);
    QCOMPARE(c.pwmPanel()->height(), 292);   // one strip per row
    // Two strips in one column need 46 + 2 * 123 = 292, and the positions above are unchanged, so
    // the holder grows to 477 + 292 + 25 = 794.
    QCOMPARE(holder.height(), 477 + 292 + 25);
}

// Creates the application before the test object, which the pixmap members need. The moc include
// follows because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestIOPanel)
#include "tst_iopanel.moc"
