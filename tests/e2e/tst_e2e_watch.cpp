// The inputs panel's watch end to end, inside the test LAN's txhost: the real
// main window (offscreen) with the platform's own sockets against the one
// simulator e2e_devices.sh starts in watch mode:
//   10.66.0.11  Watched, 4/4/2, all off; takes control commands from sim1.ctl
// program.ini of the client's settings folder sets a short interval. Every
// wait is bounded; the checks are on states and on the simulator's trace.

#include "DeviceSideControls.h"
#include "E2EWindow.h"

#include "InputWatch.h"
#include "IoSession.h"
#include "TestFiles.h"
#include "devices/DeviceListView.h"
#include "iopanel/IoControlArea.h"
#include "mainwindow/MainWindow.h"
#include "session/ProgramTexts.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QtTest>

namespace {

const QString Watched = QStringLiteral("10.66.0.11");

constexpr int IntervalMs = 300;
constexpr int SearchWaitMs = 15000;
constexpr int ReplyWaitMs = 5000;
// Two intervals are what the watch promises; the rest is room for a loaded
// machine and the sanitizers.
constexpr int FlipWaitMs = 2 * IntervalMs + 5000;

int readsIn(const QList<TTraceLine> &lines)
{
    int reads = 0;
    for (const TTraceLine &l : lines)
        reads += IsTcp(l, QStringLiteral("in"), QByteArray::fromHex("14")) ? 1 : 0;
    return reads;
}

} // namespace

class TestE2EWatch : public E2EWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void connectedButNotWatching();
    void watchSeesFlippedInputs();
    void uncheckStopsReads();
    void reconnectUnchecks();

private:
    QCheckBox *box() const { return ctrl().inputPanel()->watchBox(); }
    QList<bool> inputs() const;
    // Writes one control command to the simulator and waits until it took it.
    void control(const QByteArray &command);

    int m_readsBeforeWatch = -1;
};

void TestE2EWatch::initTestCase()
{
    // The settings folder's program.ini, before the settings are opened.
    QVERIFY(m_appDir.isValid());
    WriteTestFile(m_appDir.filePath(QStringLiteral("program.ini")),
                  "[System]\r\nInputWatchMs=" + QByteArray::number(IntervalMs) + "\r\n");
    openServices("e2e_devices.sh");
    if (QTest::currentTestFailed())
        return;
    showMainWindow();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_main->inputWatch().interval(), IntervalMs);

    QTest::mouseClick(searchButton(m_main.get()), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(searchButton(m_main.get())->isEnabled(), SearchWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(list().count(), 1, ReplyWaitMs);
    QVERIFY(tileAt(Watched));
    QTRY_VERIFY_WITH_TIMEOUT(tileAt(Watched)->record().login.isLog, ReplyWaitMs);
}

void TestE2EWatch::cleanupTestCase()
{
    closeServices();
}

QList<bool> TestE2EWatch::inputs() const
{
    QList<bool> s;
    for (int i = 0; i < ctrl().inputPanel()->itemsCount(); ++i)
        s << ctrl().inputPanel()->fGet(i)->state();
    return s;
}

void TestE2EWatch::control(const QByteArray &command)
{
    {
        QFile fifo(m_dir + QStringLiteral("/sim1.ctl"));
        QVERIFY(fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QCOMPARE(fifo.write(command + '\n'), qint64(command.size() + 1));
    }
    const QString seen = QStringLiteral("control \"%1\"").arg(QString::fromLatin1(command));
    QTRY_VERIFY_WITH_TIMEOUT(FindLine(trace(1), [&](const TTraceLine &l) {
                                 return l.transport == QLatin1String("sim") && l.meaning.startsWith(seen);
                             }) >= 0,
                             ReplyWaitMs);
}

// Connected and read, the box is usable but off: the device gets the read
// sequence's one input read and no other, however long it waits.
void TestE2EWatch::connectedButNotWatching()
{
    QVERIFY(!box()->isEnabled());
    QTest::mouseClick(tileAt(Watched)->actionWidget(DeviceTile::Action::Connect), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_main->engine().ioSession().isConnected(), ReplyWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->engine().ioSession().readSequenceRunning(), ReplyWaitMs);
    QCOMPARE(ctrl().inCount(), 4);
    QVERIFY(box()->isEnabled());
    QVERIFY(!box()->isChecked());
    // Several intervals' worth of nothing.
    QTest::qWait(4 * IntervalMs);
    m_readsBeforeWatch = readsIn(trace(1));
    QCOMPARE(m_readsBeforeWatch, 1);
    QVERIFY(!m_main->inputWatch().isRunning());
}

// Checked, the window reads every interval; an input the simulator flips
// shows on its indicator, on and off again, and the status line stays.
void TestE2EWatch::watchSeesFlippedInputs()
{
    QVERIFY(m_readsBeforeWatch >= 0);
    const QString statusBefore = status();
    QTest::mouseClick(box(), Qt::LeftButton, {}, QPoint(6, box()->height() / 2));
    QVERIFY(box()->isChecked());
    QVERIFY(m_main->inputWatch().isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(readsIn(trace(1)) >= m_readsBeforeWatch + 2, FlipWaitMs);
    QCOMPARE(inputs(), (QList<bool>{false, false, false, false}));

    control("input 3 on");
    QTRY_COMPARE_WITH_TIMEOUT(inputs(), (QList<bool>{false, false, true, false}), FlipWaitMs);
    control("input 3 off");
    control("input 1 on");
    QTRY_COMPARE_WITH_TIMEOUT(inputs(), (QList<bool>{true, false, false, false}), FlipWaitMs);
    QCOMPARE(status(), statusBefore);
    // Every read got its answer before the next one went out.
    const QList<TTraceLine> lines = trace(1);
    int waiting = 0;
    for (const TTraceLine &l : lines) {
        if (IsTcp(l, QStringLiteral("in"), QByteArray::fromHex("14")))
            QVERIFY2(++waiting == 1, "a read went out while one was unanswered");
        else if (l.transport == QLatin1String("tcp") && l.dir == QLatin1String("out") && l.hex.value(0) == QLatin1String("94"))
            waiting = 0;
    }
}

// Unchecked, no more reads reach the device.
void TestE2EWatch::uncheckStopsReads()
{
    QVERIFY(box()->isChecked());
    QTest::mouseClick(box(), Qt::LeftButton, {}, QPoint(6, box()->height() / 2));
    QVERIFY(!box()->isChecked());
    QVERIFY(!m_main->inputWatch().isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->engine().ioSession().replyTimerActive(), ReplyWaitMs);
    const int reads = readsIn(trace(1));
    QTest::qWait(4 * IntervalMs);
    QCOMPARE(readsIn(trace(1)), reads);
}

// A new connection starts with the watch off again.
void TestE2EWatch::reconnectUnchecks()
{
    QTest::mouseClick(box(), Qt::LeftButton, {}, QPoint(6, box()->height() / 2));
    QVERIFY(m_main->inputWatch().isRunning());
    QTest::mouseClick(tileAt(Watched)->actionWidget(DeviceTile::Action::Refresh), Qt::LeftButton);
    QVERIFY(!box()->isChecked());
    QVERIFY(!m_main->inputWatch().isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(m_main->engine().ioSession().isConnected(), ReplyWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->engine().ioSession().readSequenceRunning(), ReplyWaitMs);
    QVERIFY(box()->isEnabled());
    QVERIFY(!box()->isChecked());
    // The fresh read sequence shows the inputs as they are now.
    QCOMPARE(inputs(), (QList<bool>{true, false, false, false}));
}

QTEST_MAIN(TestE2EWatch)
#include "tst_e2e_watch.moc"
