// The I/O link end to end, inside the test LAN's txhost: the real main window
// (offscreen) with the platform's own sockets, against the simulators
// e2e_devices.sh starts in io mode:
//   10.66.0.11  IoOne, 4/4/2, output 2 and input 1 on, PWM 50 % @ 1000 and
//               25 % @ 14000; takes control commands from sim1.ctl
//   10.66.0.12  Muted, --mute-tcp: takes the connection and data, never answers
//   10.66.0.13  IoTwo, 6/3/1, answers at once (--reply-gap 0)
// Every wait is bounded.

#include "DeviceSideControls.h"
#include "E2EWindow.h"
#include "SettingsBandControls.h"

#include "devices/DeviceListView.h"
#include "iopanel/IoControlArea.h"
#include "session/ProgramTexts.h"
#include "protocol/udpframes.h"
#include "mainwindow/MainWindow.h"
#include "widgets/Controls.h"
#include "TestSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// The last number of each address minus ten is the simulator number that trace() and exchanged()
// take: One is 1, Muted is 2, Two is 3.
const QString One = QStringLiteral("10.66.0.11");
const QString Muted = QStringLiteral("10.66.0.12");
const QString Two = QStringLiteral("10.66.0.13");

// Bounds the wait for the search button to become enabled again after the click in initTestCase().
constexpr int SearchWaitMs = 15000;
constexpr int ReplyWaitMs = 5000;
constexpr int TimeOutWaitMs = 10000; // the 3000 ms reply time-out and room

// Status texts start with one blank, so an expected text has to pass through here before it is
// compared with status().
QString shown(const QString &text)
{
    return QLatin1Char(' ') + text;
}

// Looks the expected wording up by its key, so the tests follow the program's own texts and do not
// repeat them.
QString text(const char *key)
{
    return langText(QString::fromLatin1(key));
}

QByteArray hx(const char *hex)
{
    return QByteArray::fromHex(hex);
}

} // namespace

// Drives one window through a single session with the simulators. Qt Test runs the slots in the
// order they are declared, and later ones build on what earlier ones left:
// configureRebuildsPanels() leaves device One at 8/8/2, which the next two tests expect;
// mutedDeviceTimesOut() leaves Muted connected for selectingAnotherDisconnectsFirst(), which in
// turn leaves Two connected for promptDeviceConfigure(). Moving or dropping a slot therefore
// breaks those after it.
class TestE2EIO : public E2EWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void selectConnectsAndReads();
    void outputClickFollowsReply();
    void allOnAllOffInvert();
    void pwmDutyAndFrequency();
    void configureRebuildsPanels();
    void flippedInputShowsAfterRefresh();
    void mutedDeviceTimesOut();
    void selectingAnotherDisconnectsFirst();
    void promptDeviceConfigure();

private:
    // Waits until simulator n received Request over TCP and wrote Reply back.
    bool exchanged(int n, const QByteArray &Request, const QByteArray &Reply) const;
    QList<bool> outputs() const;
    QList<bool> inputs() const;
    void select(const QString &ip, DeviceTile::Action action = DeviceTile::Action::Connect);

    int m_traceMark = 0; // lines of sim1's trace before the current step
};

void TestE2EIO::initTestCase()
{
    openServices("e2e_devices.sh");
    // A failed QVERIFY inside a helper returns from that helper alone, so the failure has to be
    // asked for here before going on.
    if (QTest::currentTestFailed())
        return;
    showMainWindow();
    if (QTest::currentTestFailed())
        return;

    // The three controllers log in with the default credentials.
    QTest::mouseClick(searchButton(m_main.get()), Qt::LeftButton);
    // The button being enabled again marks the end of the search; the tiles get a wait of their
    // own after it.
    QTRY_VERIFY_WITH_TIMEOUT(searchButton(m_main.get())->isEnabled(), SearchWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(list().count(), 3, ReplyWaitMs);
    for (const QString &ip : {One, Muted, Two}) {
        QVERIFY2(tileAt(ip), qPrintable(ip));
        // The tests select devices without answering a login prompt, so every record has to be
        // logged in before the first of them runs.
        QTRY_VERIFY_WITH_TIMEOUT(tileAt(ip)->record().login.isLog, ReplyWaitMs);
    }
}

void TestE2EIO::cleanupTestCase()
{
    closeServices();
}

// Polls the simulator's trace until Request is found as received and Reply as sent on a later
// line. For simulator 1 the search starts at m_traceMark, so older traffic cannot match; for the
// others it starts at the first line, so there the caller has to pass bytes that tell the exchange
// apart from earlier ones.
bool TestE2EIO::exchanged(int n, const QByteArray &Request, const QByteArray &Reply) const
{
    QDeadlineTimer deadline(ReplyWaitMs);
    do {
        const QList<TTraceLine> lines = trace(n);
        // The directions are the simulator's: "in" is what the tool sent, "out" is what the device
        // answered.
        const int in = FindLine(lines, [&](const TTraceLine &l) { return IsTcp(l, QStringLiteral("in"), Request); },
                                n == 1 ? m_traceMark : 0);
        // FindLine() gives -1 when nothing matches, which is never greater than in, so a reply
        // that has not come yet leads to another round.
        if (in >= 0 && FindLine(lines, [&](const TTraceLine &l) { return IsTcp(l, QStringLiteral("out"), Reply); }, in + 1) > in)
            return true;
        // The window and its sockets live in this same thread. qWait() runs their event loop; a
        // plain sleep would keep the request from going out.
        QTest::qWait(20);
    } while (!deadline.hasExpired());
    return false;
}

// Reads what the panel shows, not what the device holds. Index 0 is output 1, so {false, true,
// false, false} means that output 2 alone is on.
QList<bool> TestE2EIO::outputs() const
{
    QList<bool> s;
    for (int i = 0; i < ctrl().outputPanel()->itemsCount(); ++i)
        s << ctrl().outputPanel()->fGet(i)->state();
    return s;
}

QList<bool> TestE2EIO::inputs() const
{
    QList<bool> s;
    for (int i = 0; i < ctrl().inputPanel()->itemsCount(); ++i)
        s << ctrl().inputPanel()->fGet(i)->state();
    return s;
}

// Clicks the tile's own button and returns at once; the caller waits for the link state it
// expects. A tile that is not found fails the test here but does not stop the calling slot.
void TestE2EIO::select(const QString &ip, DeviceTile::Action action)
{
    DeviceTile *tile = tileAt(ip);
    QVERIFY(tile);
    // Taken before the click, since a quick device could have the request in its trace before a
    // later mark was set.
    m_traceMark = trace(1).size();
    QTest::mouseClick(tile->actionWidget(action), Qt::LeftButton);
}

void TestE2EIO::selectConnectsAndReads()
{
    // Panels from an earlier device must not pass for this one's.
    ctrl().setOutCount(1);
    ctrl().setInCount(1);
    ctrl().setPwmCount(0);

    DeviceTile *tile = tileAt(One);
    // The connecting state can be too short for polling to catch, so each change is noted as the
    // session signals it. The values are 0 for disconnected, 1 for connecting and 2 for connected.
    QList<int> states;
    const auto record = [&] { states << int(tile->linkState()); };
    const auto c1 = connect(&m_main->engine().ioSession(), &IoSession::linkStateChanged, this, record);
    select(One);
    QTRY_COMPARE_WITH_TIMEOUT(int(tile->linkState()), 2, ReplyWaitMs);
    disconnect(c1);
    QCOMPARE(states, (QList<int>{1, 2}));
    QCOMPARE(tile->tcpStateLabel()->text(), text("lang_Hint_TCPConnect"));
    QVERIFY(m_main->engine().ioSession().isConnected());

    // Being connected does not mean the panels are filled: the counts, outputs, inputs and PWM
    // values arrive one reply at a time, so the checks below wait for the sequence to end.
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->engine().ioSession().readSequenceRunning(), ReplyWaitMs);
    QCOMPARE(ctrl().outCount(), 4);
    QCOMPARE(ctrl().inCount(), 4);
    QCOMPARE(ctrl().pwmCount(), 2);
    QCOMPARE(ctrl().configStrip()->outputsEdit()->text(), QStringLiteral("4"));
    QCOMPARE(ctrl().configStrip()->inputsEdit()->text(), QStringLiteral("4"));
    QCOMPARE(ctrl().configStrip()->pwmEdit()->text(), QStringLiteral("2"));
    QCOMPARE(outputs(), (QList<bool>{false, true, false, false}));
    QCOMPARE(inputs(), (QList<bool>{true, false, false, false}));
    // Channels count from 0 here and from 1 on the wire and in the status texts, so fGet(0) is PWM
    // 1.
    QCOMPARE(ctrl().pwmPanel()->fGet(0)->percentage(), 50);
    QCOMPARE(ctrl().pwmPanel()->fGet(0)->frequency(), 1000);
    QCOMPARE(ctrl().pwmPanel()->fGet(1)->percentage(), 25);
    QCOMPARE(ctrl().pwmPanel()->fGet(1)->frequency(), 14000);
    // The PWM read is the last of the four, so its text is the one left standing in the status
    // line.
    QCOMPARE(status(), shown(text("lang_Hint_ReadPWM")));
    // The basic settings came from the parameter read sent on connect.
    QTRY_COMPARE_WITH_TIMEOUT(bandControl(*m_main, "lbledt_DevName")->text(), QStringLiteral("IoOne"), ReplyWaitMs);

    // The device saw the read sequence in order, each after the reply before.
    const QList<TTraceLine> lines = trace(1);
    // Walks forward through the trace: at is always the line after the last reply found, so a
    // request sent before the previous answer would lie behind it and not be found.
    int at = m_traceMark;
    // Counts, outputs, inputs, PWM. The counts come first, as they set how many items the panels
    // have for the values that follow.
    for (const char *request : {"7E", "0A", "14", "24"}) {
        const int in = FindLine(lines, [&](const TTraceLine &l) { return IsTcp(l, QStringLiteral("in"), hx(request)); }, at);
        QVERIFY2(in >= at, request);
        const int out = FindLine(
            lines, [](const TTraceLine &l) { return l.transport == QLatin1String("tcp") && l.dir == QLatin1String("out"); },
            in + 1);
        QVERIFY2(out > in, request);
        at = out + 1;
    }
    // After the reply to the PWM read nothing more may have come in, so a repeated or fifth
    // request fails here.
    QCOMPARE(FindLine(lines, [](const TTraceLine &l) { return l.transport == QLatin1String("tcp") && l.dir == QLatin1String("in"); }, at),
             -1);
}

// Follows one output on and off again. The request is a command byte, 02 for on or 01 for off, and
// the output number counted from 1. The reply repeats both with the top bit of the command set and
// adds the new state: 02 03 is answered by 82 03 01.
void TestE2EIO::outputClickFollowsReply()
{
    OutputButton *third = ctrl().outputPanel()->fGet(2);
    QVERIFY(third);
    QVERIFY(!third->state());
    m_traceMark = trace(1).size();
    QTest::mouseClick(third, Qt::LeftButton);
    // The button changes only with the device's reply.
    QVERIFY(!third->state());
    QVERIFY(exchanged(1, hx("0203"), hx("820301")));
    QTRY_VERIFY_WITH_TIMEOUT(third->state(), ReplyWaitMs);
    QCOMPARE(status(), shown(text("lang_Hint_Output") + QStringLiteral("3：") + text("lang_Hint_ON")));
    QCOMPARE(outputs(), (QList<bool>{false, true, true, false}));

    // A new mark for the second click, so that exchanged() looks only at what this click caused.
    m_traceMark = trace(1).size();
    QTest::mouseClick(third, Qt::LeftButton);
    QVERIFY(exchanged(1, hx("0103"), hx("810300")));
    QTRY_VERIFY_WITH_TIMEOUT(!third->state(), ReplyWaitMs);
    QCOMPARE(status(), shown(text("lang_Hint_Output") + QStringLiteral("3：") + text("lang_Hint_OFF")));
    QCOMPARE(outputs(), (QList<bool>{false, true, false, false}));
}

// The three group buttons send a single byte each. The replies to all on and all off carry just 01
// or 00, while the reply to invert carries the resulting outputs as a bit mask, so the panel has
// to treat them differently.
void TestE2EIO::allOnAllOffInvert()
{
    m_traceMark = trace(1).size();
    QTest::mouseClick(ctrl().outputPanel()->ctrlOnButton(), Qt::LeftButton);
    QVERIFY(exchanged(1, hx("05"), hx("8501")));
    QTRY_COMPARE_WITH_TIMEOUT(outputs(), (QList<bool>{true, true, true, true}), ReplyWaitMs);
    QCOMPARE(status(), shown(text("lang_Hint_IOTOutAllON")));

    m_traceMark = trace(1).size();
    QTest::mouseClick(ctrl().outputPanel()->ctrlOffButton(), Qt::LeftButton);
    QVERIFY(exchanged(1, hx("04"), hx("8400")));
    QTRY_COMPARE_WITH_TIMEOUT(outputs(), (QList<bool>{false, false, false, false}), ReplyWaitMs);
    QCOMPARE(status(), shown(text("lang_Hint_IOTOutAllOFF")));

    // Output 1 on, then inverted: 0 1 1 1.
    m_traceMark = trace(1).size();
    QTest::mouseClick(ctrl().outputPanel()->fGet(0), Qt::LeftButton);
    QVERIFY(exchanged(1, hx("0201"), hx("820101")));
    QTRY_VERIFY_WITH_TIMEOUT(ctrl().outputPanel()->fGet(0)->state(), ReplyWaitMs);
    m_traceMark = trace(1).size();
    QTest::mouseClick(ctrl().outputPanel()->ctrlNotButton(), Qt::LeftButton);
    // 0E is binary 1110 with output 1 in the lowest bit: output 1 is now off, and 2, 3 and 4 are
    // on.
    QVERIFY(exchanged(1, hx("06"), hx("860E")));
    QTRY_COMPARE_WITH_TIMEOUT(outputs(), (QList<bool>{false, true, true, true}), ReplyWaitMs);
    QCOMPARE(status(), shown(text("lang_Hint_IOTOutAllNot")));
}

// Changes channel 2 alone. The duty is one byte, 0x46 being 70, and the frequency two bytes with
// the high one first: 09 C4 is 9 * 256 + 196 = 2500.
void TestE2EIO::pwmDutyAndFrequency()
{
    PwmChannelControl *second = ctrl().pwmPanel()->fGet(1);
    QVERIFY(second);
    // The duty goes out when the mouse is released on the track bar.
    m_traceMark = trace(1).size();
    // Sets the exact value without dragging, so the result does not depend on the track bar's
    // width or style.
    second->trackBar()->setValue(70);
    QTest::mouseRelease(second->trackBar(), Qt::LeftButton, {}, second->trackBar()->rect().center());
    QVERIFY(exchanged(1, hx("220246"), hx("A20246")));
    QTRY_COMPARE_WITH_TIMEOUT(second->percentage(), 70, ReplyWaitMs);
    QCOMPARE(status(), shown(text("lang_Hint_PWM") + QStringLiteral("2 ") + text("lang_Lbl_DevPWMPercentage")
                             + QStringLiteral("70%")));

    m_traceMark = trace(1).size();
    second->frequencyBox()->setCurrentText(QStringLiteral("2500"));
    QTest::mouseClick(second->frequencyButton(), Qt::LeftButton);
    QVERIFY(exchanged(1, hx("320209C4"), hx("B20209C4")));
    QTRY_COMPARE_WITH_TIMEOUT(second->frequency(), 2500, ReplyWaitMs);
    QCOMPARE(status(), shown(text("lang_Hint_PWM") + QStringLiteral("2 ") + text("lang_Lbl_DevPWMFrequency")
                             + QStringLiteral("2500")));
    // The other channel kept its values.
    QCOMPARE(ctrl().pwmPanel()->fGet(0)->percentage(), 50);
    QCOMPARE(ctrl().pwmPanel()->fGet(0)->frequency(), 1000);
}

void TestE2EIO::configureRebuildsPanels()
{
    // Taken while the panels still show four outputs and four inputs, for the comparison at the
    // end.
    const int heightBefore = ioHolder()->height();
    IoCountsPanel *strip = ctrl().configStrip();
    strip->inputsEdit()->setText(QStringLiteral("8"));
    strip->outputsEdit()->setText(QStringLiteral("8"));
    strip->pwmEdit()->setText(QStringLiteral("2"));
    // One mark serves both exchanges below, because a single click sends the configuration and the
    // save. A new mark between them could skip the save.
    m_traceMark = trace(1).size();
    QTest::mouseClick(strip->applyButton(), Qt::LeftButton);
    // The bytes after the command are outputs, inputs and PWM channels, in that order; the reply
    // repeats them.
    QVERIFY(exchanged(1, hx("72080802"), hx("F2080802")));
    QVERIFY(exchanged(1, hx("7A"), hx("FA")));
    QTRY_COMPARE_WITH_TIMEOUT(ctrl().outputPanel()->itemsCount(), 8, ReplyWaitMs);
    // The status line reports the save, so it can change later than the panels, which are rebuilt
    // from the reply to the counts.
    QTRY_COMPARE_WITH_TIMEOUT(status(), shown(text("lang_Hint_IOTSave")), ReplyWaitMs);
    QCOMPARE(ctrl().outCount(), 8);
    QCOMPARE(ctrl().inCount(), 8);
    QCOMPARE(ctrl().pwmCount(), 2);
    QCOMPARE(ctrl().inputPanel()->itemsCount(), 8);
    QCOMPARE(ctrl().pwmPanel()->itemsCount(), 2);
    QVERIFY(ctrl().outputPanel()->fGet(7));
    QVERIFY(ctrl().inputPanel()->fGet(7));
    // Eight buttons and indicators take more room; the window follows.
    QTRY_VERIFY_WITH_TIMEOUT(ioHolder()->height() > heightBefore, ReplyWaitMs);
}

// Changes an input on the device's side and checks that the panel learns of it through a new read,
// not by itself.
void TestE2EIO::flippedInputShowsAfterRefresh()
{
    // value() gives false for an index past the end, so this checks the state but not the number
    // of inputs.
    QCOMPARE(inputs().value(2), false);
    {
        // The inner block closes the file before the wait begins, and Unbuffered hands the line
        // over in one write.
        QFile control(m_dir + QStringLiteral("/sim1.ctl"));
        QVERIFY(control.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        // Ten characters and the line feed make 11; a short write would leave the simulator with
        // half a command.
        QCOMPARE(control.write("input 3 on\n"), qint64(11));
    }
    // The simulator has to confirm the command first. Without this wait the check that the panel
    // is unchanged could pass merely because the input had not flipped yet.
    QTRY_VERIFY_WITH_TIMEOUT(FindLine(trace(1), [](const TTraceLine &l) {
                                 return l.transport == QLatin1String("sim") && l.meaning.startsWith(QLatin1String("control \"input 3 on\""));
                             }) >= 0,
                             ReplyWaitMs);
    // Nothing shows it before the tool reads again.
    QTest::qWait(100);
    QCOMPARE(inputs().value(2), false);

    DeviceTile *tile = tileAt(One);
    QList<int> states;
    const auto record = [&] { states << int(tile->linkState()); };
    const auto c0 = connect(&m_main->engine().ioSession(), &IoSession::linkStateChanged, this, record);
    select(One, DeviceTile::Action::Refresh);
    QTRY_COMPARE_WITH_TIMEOUT(int(tile->linkState()), 2, ReplyWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->engine().ioSession().readSequenceRunning(), ReplyWaitMs);
    disconnect(c0);
    // Disconnected, connecting, connected: the same tile closed and reopened.
    QCOMPARE(states, (QList<int>{0, 1, 2}));
    // Inputs 1 and 3 of eight.
    QVERIFY(exchanged(1, hx("14"), hx("9405")));
    // 05 is binary 101 with input 1 in the lowest bit, so indexes 0 and 2 are on, and the list
    // runs to the eight inputs configured before.
    QCOMPARE(inputs(), (QList<bool>{true, false, true, false, false, false, false, false}));
    QCOMPARE(ctrl().inCount(), 8);
}

// A device that accepts the connection but stays silent. The tile counts as connected once TCP is
// up, while the read sequence waits for its first reply until the time-out ends it.
void TestE2EIO::mutedDeviceTimesOut()
{
    DeviceTile *first = tileAt(One);
    DeviceTile *muted = tileAt(Muted);
    QCOMPARE(int(first->linkState()), 2);
    select(Muted);
    QTRY_COMPARE_WITH_TIMEOUT(int(muted->linkState()), 2, ReplyWaitMs);
    // The session holds one connection, so selecting another device closes the one before.
    QCOMPARE(int(first->linkState()), 0);
    QCOMPARE(first->tcpStateLabel()->text(), text("lang_Hint_TCPDisConnect"));
    // Has to be checked well within the 3000 ms time-out, while the first request is still
    // unanswered.
    QVERIFY(m_main->engine().ioSession().readSequenceRunning());
    QTRY_COMPARE_WITH_TIMEOUT(status(), shown(text("lang_Hint_OverTime")), TimeOutWaitMs);
    QVERIFY(!m_main->engine().ioSession().readSequenceRunning());
    QVERIFY(!m_main->engine().ioSession().replyTimerActive());
    // The connection stays open and the tile connected.
    QVERIFY(m_main->engine().ioSession().isConnected());
    QCOMPARE(int(muted->linkState()), 2);
    // The request reached the muted controller; it never answered.
    const QList<TTraceLine> lines = trace(2);
    // This is the first I/O connection to this controller, so the whole trace can be searched
    // without a mark.
    QVERIFY(FindLine(lines, [](const TTraceLine &l) { return IsTcp(l, QStringLiteral("in"), hx("7E")); }) >= 0);
    QCOMPARE(FindLine(lines, [](const TTraceLine &l) { return l.transport == QLatin1String("tcp") && l.dir == QLatin1String("out"); }),
             -1);
    // The panels still show the last device read.
    QCOMPARE(ctrl().outCount(), 8);
}

void TestE2EIO::selectingAnotherDisconnectsFirst()
{
    DeviceTile *muted = tileAt(Muted);
    DeviceTile *two = tileAt(Two);
    select(Two);
    QTRY_COMPARE_WITH_TIMEOUT(int(two->linkState()), 2, ReplyWaitMs);
    QCOMPARE(int(muted->linkState()), 0);
    QCOMPARE(muted->tcpStateLabel()->text(), text("lang_Hint_TCPDisConnect"));
    // The device used before Muted must stay closed too; two is the single tile left connected.
    QCOMPARE(int(tileAt(One)->linkState()), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->engine().ioSession().readSequenceRunning(), ReplyWaitMs);
    // The panels went from 8/8/2, kept through the silent device, to this device's own 6/3/1.
    QCOMPARE(ctrl().outCount(), 6);
    QCOMPARE(ctrl().inCount(), 3);
    QCOMPARE(ctrl().pwmCount(), 1);
    QCOMPARE(bandControl(*m_main, "lbledt_DevName")->text(), QStringLiteral("IoTwo"));
    QVERIFY(two->isSelected());
    QVERIFY(!muted->isSelected());
}

void TestE2EIO::promptDeviceConfigure()
{
    // The counts and the saved reply come back to back, often in one piece:
    // both are acted on.
    QCOMPARE(int(tileAt(Two)->linkState()), 2);
    IoCountsPanel *strip = ctrl().configStrip();
    strip->outputsEdit()->setText(QStringLiteral("10"));
    strip->inputsEdit()->setText(QStringLiteral("12"));
    strip->pwmEdit()->setText(QStringLiteral("2"));
    QTest::mouseClick(strip->applyButton(), Qt::LeftButton);
    // Ten outputs are 0A and twelve inputs 0C. The strip is filled in the same order as the bytes:
    // outputs, inputs, PWM.
    QVERIFY(exchanged(3, hx("720A0C02"), hx("F20A0C02")));
    QVERIFY(exchanged(3, hx("7A"), hx("FA")));
    QTRY_COMPARE_WITH_TIMEOUT(status(), shown(text("lang_Hint_IOTSave")), ReplyWaitMs);
    QCOMPARE(ctrl().outCount(), 10);
    QCOMPARE(ctrl().inCount(), 12);
    QCOMPARE(ctrl().pwmCount(), 2);
    QCOMPARE(ctrl().outputPanel()->itemsCount(), 10);
    QCOMPARE(ctrl().inputPanel()->itemsCount(), 12);

    // A read after it shows the device's new outputs and inputs.
    select(Two, DeviceTile::Action::Refresh);
    QTRY_COMPARE_WITH_TIMEOUT(int(tileAt(Two)->linkState()), 2, ReplyWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->engine().ioSession().readSequenceRunning(), ReplyWaitMs);
    // The search in this trace begins at the top, so the 7E it finds is the one from the first
    // connection, answered with 6/3/1. The reply with 0A 0C 02 can only come after the
    // configuration, so finding it still proves the new read.
    QVERIFY(exchanged(3, hx("7E"), hx("FE0A0C02")));
    QCOMPARE(ctrl().outCount(), 10);
    QCOMPARE(outputs(), QList<bool>(10, false));
    QCOMPARE(inputs(), QList<bool>(12, false));
}

// The main window needs a QApplication, which this macro sets up. The moc file is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestE2EIO)
#include "tst_e2e_io.moc"
