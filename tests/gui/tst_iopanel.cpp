#include <QtTest>

#include "iopanel/untIOTCtrl.h"
#include "session/ProgramTexts.h"
#include "platform/Dialogs.h"

namespace {

// Records the messages instead of showing them.
class FakeDialogs : public Dialogs
{
public:
    void Message(QWidget *, const QString &text) override { Messages << text; }
    bool YesNo(QWidget *, const QString &) override { return false; }
    bool InputQuery(QWidget *, const QString &, const QString &, QString *) override { return false; }
    QString SelectFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QString SaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString OpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QStringList Messages;
};

QPixmap pic(int size, const QColor &colour)
{
    QPixmap p(size, size);
    p.fill(colour);
    return p;
}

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

void initOut(TKivo_IOTCtrl_Out &out, const Pics &p)
{
    out.Init(p.OutOn, p.OutOff, p.AllOn, p.AllOff, p.AllNot);
}

QList<QPoint> positions(const QList<QWidget *> &items)
{
    QList<QPoint> at;
    for (QWidget *w : items)
        at << w->pos();
    return at;
}

template <typename Panel>
QList<QWidget *> items(const Panel &panel)
{
    QList<QWidget *> list;
    for (int i = 0; i < panel.ItemsCount(); ++i)
        list << panel.FGet(i);
    return list;
}

bool sameGlyph(const QPixmap &a, const QPixmap &b)
{
    return !a.isNull() && a.cacheKey() == b.cacheKey();
}

// Centre of the slider's handle, found the way the slider's style finds it.
QPoint handleCenter(const QSlider *bar)
{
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
    opt.upsideDown = false;
    opt.subControls = QStyle::SC_All;
    return bar->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, bar).center();
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QColor at(const QImage &image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

const QColor Fill(0xE3, 0xF9, 0xE1);
const QColor Border(0xD3, 0xE8, 0xD0);
const QColor Dots(0xC7, 0xC7, 0xC7);

} // namespace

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
    QTemporaryDir m_dir;
    Pics m_pics;
};

void TestIOPanel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CreateLangList(m_dir.path(), QStringLiteral("en_US"));
    QVERIFY(LangList);
}

void TestIOPanel::cleanupTestCase()
{
    FreeLangList();
}

// ---------------------------------------------------------------- outputs

void TestIOPanel::outCreate()
{
    TKivo_IOTCtrl_Out out;
    QCOMPARE(out.ItemsCount(), 0);
    QVERIFY(!out.FGet(0));
    QCOMPARE(out.TitleLabel()->text(), QStringLiteral("Output IO control"));
    QCOMPARE(out.TitleLabel()->pos(), QPoint(13, 3));
    QCOMPARE(out.TitleLabel()->width(), 550);
    QCOMPARE(out.CtrlLabel()->text(), QStringLiteral("All output:"));
    QCOMPARE(out.CtrlLabel()->pos(), QPoint(13, 38));

    const struct { TKivoBitBtn *btn; int left; int tag; const char *text; QPixmap glyph; } ctrl[] = {
        {out.CtrlOnButton(), 110, 1, "All ON", m_pics.AllOn},
        {out.CtrlOffButton(), 235, 2, "All OFF", m_pics.AllOff},
        {out.CtrlNotButton(), 360, 3, "All inversion", m_pics.AllNot},
    };
    initOut(out, m_pics);
    for (const auto &c : ctrl) {
        QCOMPARE(c.btn->geometry(), QRect(c.left, 33, 110, 30));
        QCOMPARE(KivoTag(c.btn), c.tag);
        QCOMPARE(c.btn->text(), QString::fromLatin1(c.text));
        QVERIFY(sameGlyph(c.btn->Glyph(), c.glyph));
    }

    // Init makes four buttons, OFF, numbered from 1, tagged from 0.
    QCOMPARE(out.ItemsCount(), 4);
    for (int i = 0; i < 4; ++i) {
        TKivo_IOTCtrl_Out_Unit *u = out.FGet(i);
        QVERIFY(u);
        QCOMPARE(u->text(), QStringLiteral(" Output%1").arg(i + 1));
        QCOMPARE(KivoTag(u), i);
        QCOMPARE(u->size(), QSize(120, 35));
        QVERIFY(!u->State());
        QVERIFY(sameGlyph(u->Glyph(), m_pics.OutOff));
    }
    QVERIFY(!out.FGet(4));
    QVERIFY(!out.FGet(-1));
}

void TestIOPanel::outGrid_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<QPoint>>("at");

    const QPoint origin(0, 0);
    QTest::newRow("440, 4: 3 columns") << 440 << 4 << 191
                                       << QList<QPoint>{{20, 90}, {150, 90}, {280, 90}, {20, 135}};
    QTest::newRow("556, 4: 3 columns") << 556 << 4 << 191
                                       << QList<QPoint>{{20, 90}, {150, 90}, {280, 90}, {20, 135}};
    QTest::newRow("159, 2: 1 column") << 159 << 2 << 191 << QList<QPoint>{{20, 90}, {20, 135}};
    QTest::newRow("158: no column, nothing moves") << 158 << 3 << 41 << QList<QPoint>{origin, origin, origin};
    QTest::newRow("0 outputs") << 440 << 0 << 101 << QList<QPoint>{};
    QTest::newRow("24 outputs, 8 rows") << 556 << 24 << 461 << QList<QPoint>{};
}

void TestIOPanel::outGrid()
{
    QFETCH(int, width);
    QFETCH(int, count);
    QFETCH(int, height);
    QFETCH(QList<QPoint>, at);

    TKivo_IOTCtrl_Out out;
    out.resize(width, 41);
    initOut(out, m_pics);
    QSignalSpy spy(&out, &TKivo_IOTCtrl_Out::OnDynamicHeight);
    out.SetItemsCount(count);
    QCOMPARE(out.ItemsCount(), count);
    QCOMPARE(out.height(), height);
    QCOMPARE(spy.count(), height == 41 ? 0 : 1);
    if (!spy.isEmpty())
        QCOMPARE(spy.at(0).at(0).value<QObject *>(), &out);
    if (!at.isEmpty())
        QCOMPARE(positions(items(out)), at);
    if (count == 24) {
        QCOMPARE(out.FGet(23)->pos(), QPoint(280, 90 + 7 * 45));
        QCOMPARE(out.FGet(23)->text(), QStringLiteral(" Output24"));
    }

    // The same layout again reports nothing.
    out.SizeChange();
    QCOMPARE(spy.count(), height == 41 ? 0 : 1);
    QCOMPARE(out.height(), height);
}

void TestIOPanel::outCountChangeStartsOff()
{
    TKivo_IOTCtrl_Out out;
    out.resize(556, 41);
    initOut(out, m_pics);
    out.SizeChange();
    out.AllON();
    QPointer<TKivo_IOTCtrl_Out_Unit> old = out.FGet(0);
    for (int i = 0; i < 4; ++i) {
        QVERIFY(out.FGet(i)->State());
        QVERIFY(sameGlyph(out.FGet(i)->Glyph(), m_pics.OutOn));
    }

    out.SetItemsCount(8);
    QCOMPARE(out.ItemsCount(), 8);
    for (int i = 0; i < 8; ++i) {
        QVERIFY(!out.FGet(i)->State());
        QVERIFY(sameGlyph(out.FGet(i)->Glyph(), m_pics.OutOff));
    }
    QVERIFY(!out.FGet(8));
    QVERIFY(out.FGet(0) != old.data());
    // A replaced button lingers until the event loop frees it, but says nothing.
    QSignalSpy clicks(&out, &TKivo_IOTCtrl_Out::OnOutClick);
    QVERIFY(old);
    old->click();
    QCOMPARE(clicks.count(), 0);
    flushDeletes();
    QVERIFY(old.isNull());
    QCOMPARE(out.findChildren<TKivo_IOTCtrl_Out_Unit *>().size(), 8);

    out.AllON();
    out.AllOFF();
    QVERIFY(!out.FGet(7)->State());

    // A negative count leaves an empty grid.
    out.SetItemsCount(-3);
    QCOMPARE(out.ItemsCount(), 0);
    QCOMPARE(out.height(), 101);
}

void TestIOPanel::outClicksOnlyReport()
{
    TKivo_IOTCtrl_Out out;
    out.resize(440, 41);
    initOut(out, m_pics);
    out.SizeChange();
    out.show();
    QVERIFY(QTest::qWaitForWindowExposed(&out));

    QSignalSpy clicks(&out, &TKivo_IOTCtrl_Out::OnOutClick);
    QSignalSpy ctrl(&out, &TKivo_IOTCtrl_Out::OnOutCtrlClick);
    TKivo_IOTCtrl_Out_Unit *second = out.FGet(1);
    QTest::mouseClick(second, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QObject *sender = clicks.at(0).at(0).value<QObject *>();
    QCOMPARE(sender, second);
    QCOMPARE(KivoTag(sender), 1);
    QVERIFY(!second->State());
    QVERIFY(sameGlyph(second->Glyph(), m_pics.OutOff));
    QCOMPARE(ctrl.count(), 0);

    const QList<TKivoBitBtn *> buttons{out.CtrlOnButton(), out.CtrlOffButton(), out.CtrlNotButton()};
    for (TKivoBitBtn *b : buttons)
        QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(ctrl.count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(ctrl.at(i).at(0).value<QObject *>(), buttons.at(i));
        QCOMPARE(KivoTag(ctrl.at(i).at(0).value<QObject *>()), i + 1);
    }
    QCOMPARE(clicks.count(), 1);
    for (int i = 0; i < 4; ++i)
        QVERIFY(!out.FGet(i)->State());
}

void TestIOPanel::outTitleBand()
{
    TKivo_IOTCtrl_Out out;
    out.resize(440, 41);
    initOut(out, m_pics);
    out.SizeChange();
    const QImage &c = out.TitleImage()->canvas();
    // Drawn again after the first layout grew the panel past the separator.
    QCOMPARE(c.size(), QSize(440, 191));
    QCOMPARE(out.TitleImage()->geometry(), out.rect());
    QCOMPARE(at(c, 0, 0), Border);
    QCOMPARE(at(c, 439, 25), Border);
    QCOMPARE(at(c, 5, 5), Fill);
    QCOMPARE(at(c, 5, 26).alpha(), 0);
    QCOMPARE(at(c, 5, 70), Dots);
    QVERIFY(at(c, 6, 70) != Dots);   // dotted
    int dots = 0;
    for (int x = 0; x < c.width(); ++x) {
        if (at(c, x, 70) == Dots) {
            ++dots;
            QVERIFY2(x >= 5 && x < 430, qPrintable(QString::number(x)));   // ends before x 430
        }
        QCOMPARE(at(c, x, 69).alpha(), 0);   // nothing above the separator
    }
    QVERIFY(dots > 100);
}

// ---------------------------------------------------------------- inputs

void TestIOPanel::inGrid_data()
{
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
    QTest::newRow("99: no column") << 99 << 2 << 41 << QList<QPoint>{{0, 0}, {0, 0}};
    QTest::newRow("0 inputs") << 556 << 0 << 46 << QList<QPoint>{};
}

void TestIOPanel::inGrid()
{
    QFETCH(int, width);
    QFETCH(int, count);
    QFETCH(int, height);
    QFETCH(QList<QPoint>, at);

    TKivo_IOTCtrl_In in;
    in.resize(width, 41);
    in.Init(m_pics.InOn, m_pics.InOff);
    QSignalSpy spy(&in, &TKivo_IOTCtrl_In::OnDynamicHeight);
    in.SetItemsCount(count);
    QCOMPARE(in.ItemsCount(), count);
    QCOMPARE(in.height(), height);
    QCOMPARE(spy.count(), height == 41 ? 0 : 1);
    QCOMPARE(positions(items(in)), at);
}

void TestIOPanel::inIndicators()
{
    TKivo_IOTCtrl_In in;
    QCOMPARE(in.ItemsCount(), 0);
    QCOMPARE(in.TitleLabel()->text(), QStringLiteral("Input IO Display"));
    QCOMPARE(in.TitleLabel()->pos(), QPoint(14, 3));
    in.resize(556, 41);
    in.Init(m_pics.InOn, m_pics.InOff);
    in.SizeChange();
    QCOMPARE(in.ItemsCount(), 4);
    QCOMPARE(in.height(), 116);
    QCOMPARE(at(in.TitleImage()->canvas(), 555, 25), Border);
    QCOMPARE(at(in.TitleImage()->canvas(), 300, 10), Fill);

    TKivo_IOTCtrl_In_Unit *third = in.FGet(2);
    QCOMPARE(third->NameLabel()->text(), QStringLiteral(" Input3  "));
    QCOMPARE(KivoTag(third), 2);
    QCOMPARE(third->size(), QSize(60, 60));
    QCOMPARE(third->StateImage()->geometry(), QRect(10, 0, 40, 40));
    QCOMPARE(third->NameLabel()->pos(), QPoint(13, 45));
    QVERIFY(!third->State());
    QVERIFY(sameGlyph(third->StateImage()->picture(), m_pics.InOff));
    third->SetState(true);
    QVERIFY(sameGlyph(third->StateImage()->picture(), m_pics.InOn));
    QVERIFY(!in.FGet(4));

    in.SetItemsCount(6);
    QVERIFY(!in.FGet(2)->State());
    QVERIFY(sameGlyph(in.FGet(2)->StateImage()->picture(), m_pics.InOff));
}

// ---------------------------------------------------------------- PWM

void TestIOPanel::pwmGrid_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<QPoint>>("at");

    QTest::newRow("556, 2: 2 columns") << 556 << 2 << 169 << QList<QPoint>{{20, 36}, {270, 36}};
    QTest::newRow("556, 3: 2 rows") << 556 << 3 << 292 << QList<QPoint>{{20, 36}, {270, 36}, {20, 159}};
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

    TKivo_IOTCtrl_PWM pwm;
    QCOMPARE(pwm.ItemsCount(), 2);   // made with two strips
    pwm.resize(width, 41);
    QSignalSpy spy(&pwm, &TKivo_IOTCtrl_PWM::OnDynamicHeight);
    pwm.SetItemsCount(count);
    QCOMPARE(pwm.height(), height);
    QCOMPARE(spy.count(), height == 41 ? 0 : 1);
    QCOMPARE(positions(items(pwm)), at);
    for (int i = 0; i < count; ++i)
        QCOMPARE(pwm.FGet(i)->size(), QSize(240, 113));
}

void TestIOPanel::pwmStripDefaults()
{
    TKivo_IOTCtrl_PWM pwm;
    QCOMPARE(pwm.TitleLabel()->text(), QStringLiteral("PWM IO Control"));
    TKivo_IOTCtrl_PWM_Unit *s = pwm.FGet(1);
    QVERIFY(s);
    QVERIFY(!pwm.FGet(2));
    QCOMPARE(KivoTag(s), 1);
    QCOMPARE(s->NameLabel()->text(), QStringLiteral(" PWM2  "));
    QVERIFY(s->NameLabel()->font().bold());
    QCOMPARE(s->Percentage(), 0);
    QCOMPARE(s->Frequency(), 0);

    TMyTrackBar *bar = s->TrackBar();
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->tickInterval(), 10);
    QCOMPARE(bar->value(), 10);
    QCOMPARE(s->PercentageLabel()->text(), QStringLiteral("Percentage:10%"));

    QComboBox *box = s->FrequencyBox();
    QVERIFY(box->isEditable());
    const QStringList presets{"14", "25", "50", "100", "200", "400", "800", "1700", "3500", "7000", "14000"};
    QStringList listed;
    for (int i = 0; i < box->count(); ++i)
        listed << box->itemText(i);
    QCOMPARE(listed, presets);
    QCOMPARE(box->currentIndex(), 4);
    QCOMPARE(box->currentText(), QStringLiteral("200"));
    QCOMPARE(box->lineEdit()->maxLength(), 5);
    QCOMPARE(s->FrequencyButton()->text(), QStringLiteral("Config"));
    QCOMPARE(s->FrequencyLabel()->text(), QStringLiteral("Frequency:"));

    const struct { QWidget *w; QRect r; } place[] = {
        {s->NameLabel(), {15, 13, 120, 13}},       {s->PercentageLabel(), {147, 13, 120, 13}},
        {bar, {11, 32, 230, 33}},                  {s->FrequencyLabel(), {15, 80, 120, 13}},
        {box, {57, 76, 80, 21}},                   {s->FrequencyButton(), {143, 74, 85, 25}},
    };
    for (const auto &p : place) {
        // The box and its button may sit further right to keep the caption readable.
        if (p.w == box || p.w == s->FrequencyButton())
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
    QVERIFY(s->FrequencyButton()->x() > box->geometry().right());
    const QLabel *caption = s->FrequencyLabel();
    QVERIFY(caption->x() + caption->fontMetrics().horizontalAdvance(caption->text()) < box->x());
    // Still inside the narrowest strip.
    QVERIFY(s->FrequencyButton()->geometry().right() < 279);
}

void TestIOPanel::pwmReleaseSendsDuty()
{
    TKivo_IOTCtrl_PWM pwm;
    pwm.resize(556, 41);
    pwm.SizeChange();
    pwm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pwm));
    QSignalSpy spy(&pwm, &TKivo_IOTCtrl_PWM::OnPercentageMouseUp);
    TKivo_IOTCtrl_PWM_Unit *first = pwm.FGet(0);
    TMyTrackBar *bar = first->TrackBar();

    const QPoint handle = handleCenter(bar);
    QTest::mousePress(bar, Qt::LeftButton, {}, handle);
    QPoint p = handle;
    while (bar->value() < 75 && p.x() < bar->width()) {
        p.rx() += 1;
        QTest::mouseMove(bar, p);
    }
    QCOMPARE(bar->value(), 75);
    QCOMPARE(first->PercentageLabel()->text(), QStringLiteral("Percentage:75%"));
    QCOMPARE(spy.count(), 0);   // dragging sends nothing
    QTest::mouseRelease(bar, Qt::LeftButton, {}, p);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<QObject *>(), first);
    QCOMPARE(KivoTag(spy.at(0).at(0).value<QObject *>()), 0);
    QCOMPARE(spy.at(0).at(1).toInt(), 75);
    QCOMPARE(first->Percentage(), 0);   // only the device's answer sets it
}

void TestIOPanel::pwmKeyboardSendsNothing()
{
    TKivo_IOTCtrl_PWM pwm;
    QSignalSpy spy(&pwm, &TKivo_IOTCtrl_PWM::OnPercentageMouseUp);
    TMyTrackBar *bar = pwm.FGet(0)->TrackBar();
    QTest::keyClick(bar, Qt::Key_Right);
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(bar->value(), 12);
    QCOMPARE(pwm.FGet(0)->PercentageLabel()->text(), QStringLiteral("Percentage:12%"));
    QCOMPARE(spy.count(), 0);
}

void TestIOPanel::pwmPercentageWrite_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("shown");
    QTest::newRow("30") << 30 << 30;
    QTest::newRow("150 shows 100") << 150 << 100;
    QTest::newRow("-5 shows 0") << -5 << 0;
    QTest::newRow("10, the start position") << 10 << 10;
}

void TestIOPanel::pwmPercentageWrite()
{
    QFETCH(int, value);
    QFETCH(int, shown);
    TKivo_IOTCtrl_PWM pwm;
    QSignalSpy spy(&pwm, &TKivo_IOTCtrl_PWM::OnPercentageMouseUp);
    TKivo_IOTCtrl_PWM_Unit *s = pwm.FGet(0);
    s->SetPercentage(value);
    QCOMPARE(s->Percentage(), value);
    QCOMPARE(s->TrackBar()->value(), shown);
    QCOMPARE(s->PercentageLabel()->text(), QStringLiteral("Percentage:%1%").arg(shown));
    QCOMPARE(spy.count(), 0);
}

void TestIOPanel::pwmFrequencyWrite()
{
    TKivo_IOTCtrl_PWM pwm;
    TKivo_IOTCtrl_PWM_Unit *s = pwm.FGet(1);
    s->SetFrequency(1000);
    QCOMPARE(s->Frequency(), 1000);
    QCOMPARE(s->FrequencyBox()->currentText(), QStringLiteral("1000"));
    s->SetFrequency(65535);
    QCOMPARE(s->FrequencyBox()->currentText(), QStringLiteral("65535"));
    QCOMPARE(s->FrequencyBox()->count(), 11);   // a written value is not added to the list
}

void TestIOPanel::pwmFrequencyClick_data()
{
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

    FakeDialogs dialogs;
    TKivo_IOTCtrl_PWM pwm;
    pwm.SetDialogs(&dialogs);
    pwm.SetItemsCount(2);   // strips made after the hand-over use it too
    pwm.resize(556, 41);
    pwm.SizeChange();
    pwm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pwm));
    QSignalSpy spy(&pwm, &TKivo_IOTCtrl_PWM::OnFrequencyClick);
    TKivo_IOTCtrl_PWM_Unit *second = pwm.FGet(1);
    second->FrequencyBox()->setEditText(text);
    QTest::mouseClick(second->FrequencyButton(), Qt::LeftButton);

    QCOMPARE(spy.count(), raised ? 1 : 0);
    if (raised) {
        QCOMPARE(spy.at(0).at(0).value<QObject *>(), second);
        QCOMPARE(KivoTag(spy.at(0).at(0).value<QObject *>()), 1);
        QCOMPARE(spy.at(0).at(1).toInt(), value);
        QVERIFY(dialogs.Messages.isEmpty());
    } else {
        QCOMPARE(dialogs.Messages, QStringList{message});
    }
    QCOMPARE(second->Frequency(), 0);
}

void TestIOPanel::pwmFrequencyUnassigned()
{
    // A strip nobody listens to converts nothing and shows nothing.
    FakeDialogs dialogs;
    TKivo_IOTCtrl_PWM_Unit strip;
    strip.SetDialogs(&dialogs);
    strip.FrequencyBox()->setEditText(QStringLiteral("abc"));
    strip.FrequencyButton()->click();
    QVERIFY(dialogs.Messages.isEmpty());

    QSignalSpy spy(&strip, &TKivo_IOTCtrl_PWM_Unit::OnFrequencyClick);
    strip.FrequencyButton()->click();
    QCOMPARE(dialogs.Messages.size(), 1);
    QCOMPARE(spy.count(), 0);
}

// ---------------------------------------------------------------- counts strip

void TestIOPanel::configStrip()
{
    TKivo_IOTCtrl_Config strip;
    const struct { TLabeledEdit *e; int left; const char *label; const char *text; } edits[] = {
        {strip.LblEdt_Out, 32, "Output IO Count  ", "4"},
        {strip.LblEdt_In, 136, "Input IO Count  ", "4"},
        {strip.LblEdt_PWM, 240, "PWM Count  ", "2"},
    };
    for (const auto &e : edits) {
        QCOMPARE(e.e->geometry().topLeft(), QPoint(e.left, 32));
        QCOMPARE(e.e->width(), 85);
        QCOMPARE(e.e->text(), QString::fromLatin1(e.text));
        QLabel *l = e.e->EditLabel();
        QCOMPARE(l->text(), QString::fromLatin1(e.label));
        QCOMPARE(l->parentWidget(), &strip);
        QCOMPARE(l->x(), e.left);
        // 80 as designed, wider where the font needs it, short of the next edit.
        QVERIFY(l->width() >= 80 && l->width() <= 100);
        QVERIFY(l->fontMetrics().horizontalAdvance(l->text().trimmed()) <= l->width());
        QCOMPARE(l->geometry().bottom() + 1 + 3, 32);   // above the edit
    }
    QCOMPARE(strip.Btn_Config->geometry(), QRect(350, 26, 120, 30));
    QCOMPARE(strip.Btn_Config->text(), QStringLiteral("IO Config"));
}

void TestIOPanel::configClick_data()
{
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

    TKivo_IOTCtrl_Config strip;
    QSignalSpy spy(&strip, &TKivo_IOTCtrl_Config::OnConfigClick);
    strip.LblEdt_In->setText(in);
    strip.LblEdt_Out->setText(out);
    strip.LblEdt_PWM->setText(pwm);
    strip.Btn_Config->click();
    QCOMPARE(spy.count(), raised ? 1 : 0);
    if (raised) {
        QCOMPARE(spy.at(0).at(0).value<QObject *>(), &strip);
        QCOMPARE((QList<int>{spy.at(0).at(1).toInt(), spy.at(0).at(2).toInt(), spy.at(0).at(3).toInt()}), counts);
    }
}

// ---------------------------------------------------------------- container

namespace {

// The container as the main window sets it up.
struct Area
{
    explicit Area(const Pics &p, int width = 600)
    {
        ctrl.resize(width, 600);
        ctrl.IOT_In->Init(p.InOn, p.InOff);
        ctrl.IOT_Out->Init(p.OutOn, p.OutOff, p.AllOn, p.AllOff, p.AllNot);
    }
    TKivo_IOTCtrl ctrl;
};

} // namespace

void TestIOPanel::containerStack()
{
    Area a(m_pics);
    TKivo_IOTCtrl &c = a.ctrl;
    QCOMPARE(c.TitleLabel()->text(), QStringLiteral("Device IO Control section"));
    QCOMPARE(c.TitleLabel()->pos(), QPoint(25, 10));
    QVERIFY(c.TitleLabel()->font().bold());
    QCOMPARE(c.InfoLabel()->text(), QStringLiteral("Configure and control on the Tarvex the input, output, PWM"));
    QCOMPARE(c.InfoLabel()->pos(), QPoint(25, 31));
    QCOMPARE(c.OutCount(), 4);
    QCOMPARE(c.InCount(), 4);
    QCOMPARE(c.PWMCount(), 2);

    QSignalSpy report(&c, &TKivo_IOTCtrl::OnDynamicHeightToPanel);
    c.SizeChange();
    QCOMPARE(c.ConfigStrip()->geometry(), QRect(15, 60, 570, 80));
    QCOMPARE(c.IOT_Out->geometry(), QRect(22, 140, 556, 191));
    QCOMPARE(c.IOT_In->geometry(), QRect(22, 346, 556, 116));
    QCOMPARE(c.IOT_PWM->geometry(), QRect(22, 477, 556, 169));
    QVERIFY(!report.isEmpty());
    QCOMPARE(report.last().at(0).value<QObject *>(), &c);
    QCOMPARE(report.last().at(1).toInt(), 671);

    // Nothing changed: no new report.
    const int reports = report.count();
    c.SizeChange();
    QCOMPARE(report.count(), reports);

    // A wider area keeps the margins.
    c.resize(800, 671);
    c.SizeChange();
    QCOMPARE(c.ConfigStrip()->width(), 770);
    QCOMPARE(c.IOT_Out->width(), 756);
    QCOMPARE(c.IOT_In->width(), 756);
    QCOMPARE(c.IOT_Out->height(), 146);   // 5 columns: one row of outputs
    QCOMPARE(c.IOT_In->y(), 140 + 146 + 15);
    QCOMPARE(report.last().at(1).toInt(), 671 - 45);
}

void TestIOPanel::containerCounts()
{
    Area a(m_pics);
    TKivo_IOTCtrl &c = a.ctrl;
    c.SizeChange();
    QSignalSpy report(&c, &TKivo_IOTCtrl::OnDynamicHeightToPanel);

    c.SetOutCount(8);
    QCOMPARE(c.OutCount(), 8);
    QVERIFY(c.IOT_Out->FGet(7));
    QCOMPARE(c.ConfigStrip()->LblEdt_Out->text(), QStringLiteral("8"));
    QCOMPARE(c.IOT_Out->height(), 236);
    QCOMPARE(c.IOT_In->y(), 140 + 236 + 15);
    QCOMPARE(c.IOT_PWM->y(), 391 + 116 + 15);
    QCOMPARE(report.count(), 1);
    QCOMPARE(report.last().at(1).toInt(), 522 + 169 + 25);

    // Same count again: new buttons, same height, no report.
    QPointer<TKivo_IOTCtrl_Out_Unit> old = c.IOT_Out->FGet(0);
    c.IOT_Out->FGet(0)->SetState(true);
    c.SetOutCount(8);
    QVERIFY(c.IOT_Out->FGet(0) != old.data());
    QVERIFY(!c.IOT_Out->FGet(0)->State());
    QCOMPARE(report.count(), 1);

    c.SetInCount(20);
    QCOMPARE(c.ConfigStrip()->LblEdt_In->text(), QStringLiteral("20"));
    QCOMPARE(c.InCount(), 20);
    QCOMPARE(c.IOT_In->height(), 46 + 4 * 70);   // 6 columns
    c.SetPWMCount(1);
    QCOMPARE(c.ConfigStrip()->LblEdt_PWM->text(), QStringLiteral("1"));
    QCOMPARE(c.PWMCount(), 1);
    QCOMPARE(c.IOT_PWM->height(), 169);
    QCOMPARE(report.last().at(1).toInt(), c.IOT_PWM->y() + 169 + 25);
}

void TestIOPanel::outState_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("bits");
    QTest::addColumn<QList<bool>>("states");

    const bool X = true, o = false;
    QTest::newRow("0x81, 8 outputs") << 8 << QByteArray("\x81", 1) << QList<bool>{X, o, o, o, o, o, o, X};
    QTest::newRow("12 outputs, second byte") << 12 << QByteArray("\x81\x0A", 2)
                                             << QList<bool>{X, o, o, o, o, o, o, X, o, X, o, X};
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
    a.ctrl.SetOutCount(count);
    a.ctrl.IOT_Out->AllON();
    a.ctrl.SetOutState(bits);
    QList<bool> shown;
    for (int i = 0; i < count; ++i)
        shown << a.ctrl.IOT_Out->FGet(i)->State();
    QCOMPARE(shown, states);
    QVERIFY(sameGlyph(a.ctrl.IOT_Out->FGet(0)->Glyph(), states.at(0) ? m_pics.OutOn : m_pics.OutOff));
}

void TestIOPanel::inState()
{
    Area a(m_pics);
    a.ctrl.SetInCount(10);
    a.ctrl.SetInState(QByteArray("\x05\x02", 2));
    QList<bool> shown;
    for (int i = 0; i < 10; ++i)
        shown << a.ctrl.IOT_In->FGet(i)->State();
    QCOMPARE(shown, (QList<bool>{true, false, true, false, false, false, false, false, false, true}));
    QVERIFY(sameGlyph(a.ctrl.IOT_In->FGet(0)->StateImage()->picture(), m_pics.InOn));
    QVERIFY(sameGlyph(a.ctrl.IOT_In->FGet(1)->StateImage()->picture(), m_pics.InOff));

    a.ctrl.SetInState(QByteArray("\x00", 1));   // input 10 keeps its bit
    QVERIFY(!a.ctrl.IOT_In->FGet(0)->State());
    QVERIFY(a.ctrl.IOT_In->FGet(9)->State());
}

void TestIOPanel::containerForwardsEvents()
{
    FakeDialogs dialogs;
    Area a(m_pics);
    TKivo_IOTCtrl &c = a.ctrl;
    c.SetDialogs(&dialogs);
    c.resize(600, 671);
    c.SizeChange();
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));

    QSignalSpy out(&c, &TKivo_IOTCtrl::OnOutClick);
    QSignalSpy ctrl(&c, &TKivo_IOTCtrl::OnOutCtrlClick);
    QSignalSpy duty(&c, &TKivo_IOTCtrl::OnPWMPercentageMouseUp);
    QSignalSpy freq(&c, &TKivo_IOTCtrl::OnPWMFrequencyClick);
    QSignalSpy config(&c, &TKivo_IOTCtrl::OnConfigClick);

    QTest::mouseClick(c.IOT_Out->FGet(2), Qt::LeftButton);
    QCOMPARE(out.count(), 1);
    QCOMPARE(out.at(0).at(0).value<QObject *>(), c.IOT_Out->FGet(2));

    QTest::mouseClick(c.IOT_Out->CtrlNotButton(), Qt::LeftButton);
    QCOMPARE(ctrl.count(), 1);
    QCOMPARE(KivoTag(ctrl.at(0).at(0).value<QObject *>()), 3);

    TKivo_IOTCtrl_PWM_Unit *second = c.IOT_PWM->FGet(1);
    second->TrackBar()->setValue(40);
    QTest::mousePress(second->TrackBar(), Qt::LeftButton, {}, handleCenter(second->TrackBar()));
    QTest::mouseRelease(second->TrackBar(), Qt::LeftButton, {}, handleCenter(second->TrackBar()));
    QCOMPARE(duty.count(), 1);
    QCOMPARE(duty.at(0).at(0).value<QObject *>(), second);
    QCOMPARE(duty.at(0).at(1).toInt(), 40);

    second->FrequencyBox()->setEditText(QStringLiteral("65535"));
    QTest::mouseClick(second->FrequencyButton(), Qt::LeftButton);
    QCOMPARE(freq.count(), 1);
    QCOMPARE(freq.at(0).at(0).value<QObject *>(), second);
    QCOMPARE(freq.at(0).at(1).toInt(), 65535);
    second->FrequencyBox()->setEditText(QStringLiteral("1k"));
    QTest::mouseClick(second->FrequencyButton(), Qt::LeftButton);
    QCOMPARE(freq.count(), 1);
    QCOMPARE(dialogs.Messages, QStringList{QStringLiteral("'1k' is not a valid integer value")});

    c.ConfigStrip()->LblEdt_In->setText(QStringLiteral("20"));
    QTest::mouseClick(c.ConfigStrip()->Btn_Config, Qt::LeftButton);
    QCOMPARE(config.count(), 1);
    QCOMPARE(config.at(0).at(0).value<QObject *>(), c.ConfigStrip());
    QCOMPARE(config.at(0).at(1).toInt(), 20);
    QCOMPARE(config.at(0).at(2).toInt(), 4);
    QCOMPARE(config.at(0).at(3).toInt(), 2);
    c.ConfigStrip()->LblEdt_Out->setText(QStringLiteral("a"));
    QTest::mouseClick(c.ConfigStrip()->Btn_Config, Qt::LeftButton);
    QCOMPARE(config.count(), 1);
    QCOMPARE(dialogs.Messages.size(), 1);

    // The panels changed nothing by themselves.
    QVERIFY(!c.IOT_Out->FGet(2)->State());
    QCOMPARE(c.OutCount(), 4);
}

void TestIOPanel::containerBackground()
{
    Area a(m_pics);
    a.ctrl.resize(600, 671);
    a.ctrl.SizeChange();
    const QImage &green = a.ctrl.BackGreen()->canvas();
    QCOMPARE(green.size(), QSize(600, 671));
    QCOMPARE(at(green, 0, 0), Border);
    QCOMPARE(at(green, 599, 670), Border);
    QCOMPARE(at(green, 3, 3), Fill);
    QCOMPARE(a.ctrl.BackWhite()->geometry(), QRect(14, 59, 572, 596));
    const QImage &white = a.ctrl.BackWhite()->canvas();
    QCOMPARE(at(white, 0, 0), Border);
    QCOMPARE(at(white, 571, 595), Border);
    QCOMPARE(at(white, 5, 5), QColor(Qt::white));
    // Green lies behind white, both behind every control.
    const QObjectList kids = a.ctrl.children();
    QCOMPARE(kids.indexOf(a.ctrl.BackGreen()), 0);
    QCOMPARE(kids.indexOf(a.ctrl.BackWhite()), 1);
}

void TestIOPanel::holderFollowsReport()
{
    // The main window's part: the holder takes the reported height and asks
    // for a new layout whenever it is resized.
    QWidget holder;
    holder.resize(600, 200);
    TKivo_IOTCtrl c(&holder);
    QCOMPARE(c.geometry(), holder.rect());
    c.IOT_In->Init(m_pics.InOn, m_pics.InOff);
    c.IOT_Out->Init(m_pics.OutOn, m_pics.OutOff, m_pics.AllOn, m_pics.AllOff, m_pics.AllNot);
    connect(&c, &TKivo_IOTCtrl::OnDynamicHeightToPanel, &holder,
            [&holder](QObject *, int height) { holder.resize(holder.width(), height); });
    holder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&holder));
    c.SizeChange();
    QCOMPARE(holder.height(), 671);
    QCOMPARE(c.geometry(), QRect(0, 0, 600, 671));
    c.SizeChange();
    QCOMPARE(c.BackWhite()->geometry(), QRect(14, 59, 572, 596));

    holder.resize(440 + 44, 671);
    QCOMPARE(c.width(), 484);
    QCOMPARE(c.IOT_Out->width(), 440);   // anchored before any new layout
    c.SizeChange();
    QCOMPARE(c.IOT_Out->height(), 191);
    QCOMPARE(c.IOT_In->height(), 116);
    QCOMPARE(c.IOT_PWM->height(), 292);   // one strip per row
    QCOMPARE(holder.height(), 477 + 292 + 25);
}

QTEST_MAIN(TestIOPanel)
#include "tst_iopanel.moc"
