// The I/O link to one controller without any window: the link's events, the
// initial read sequence, the replies and the state they leave, the reply
// time-out and the five actions, through the fake client socket.

#include "FakeSockets.h"

#include "IoSession.h"
#include "protocol/ioframes.h"

#include <QSignalSpy>
#include <QtTest>

using Report = IoSession::Report;
// QTest keeps its data table cells as QVariants, so Refusal has to be a known metatype for the
// addColumn and QFETCH calls of the actions test.
Q_DECLARE_METATYPE(IoSession::Refusal)

class TestIoSession : public QObject
{
    Q_OBJECT

private:
    // Not owned: init hands the socket to the session by unique_ptr and keeps this plain pointer
    // to play the device's side. It must not be used once FSession is gone.
    FakeClientSocket *FSocket = nullptr;
    std::unique_ptr<IoSession> FSession;
    // Reports of the current session in the order they were emitted; connectWithCounts empties it,
    // so tests that start there see just their own.
    QList<Report> FReports;

    FakeClientSocket &tcp() { return *FSocket; }

    // Connected, the read sequence ended, with the counts given.
    void connectWithCounts(const QByteArray &counts = QByteArray::fromHex("fe040402"))
    {
        // Ends the read sequence by a time-out instead of answering it: the counts reply sets the
        // counts and triggers the next request, then replyTimedOut gives up on that one. Outputs,
        // inputs and PWM values are therefore never reported by the device here.
        FSession->open(QStringLiteral("10.66.0.11"), 8899);
        tcp().AcceptConnection();
        tcp().Arrive(counts);
        // Called directly, so no test waits for the real timer. It leaves a TimedOut report
        // behind, which is why the reports are cleared below along with the requests sent so far.
        FSession->replyTimedOut();
        tcp().Sent.clear();
        FReports.clear();
    }

private slots:
    void init()
    {
        auto socket = std::make_unique<FakeClientSocket>();
        // The pointer has to be taken before the move, which leaves the local unique_ptr null.
        FSocket = socket.get();
        FSession = std::make_unique<IoSession>(std::move(socket));
        FReports.clear();
        // A fresh session per test means a fresh connection; the one from the previous test went
        // away with its sender.
        connect(FSession.get(), &IoSession::report, this, [this](const Report &r) { FReports << r; });
    }

    void cleanup()
    {
        // The session goes first and the plain pointer is cleared after it, so no stale address
        // carries over into the next init.
        FSession.reset();
        FSocket = nullptr;
    }

    // Connecting, connected, then the first request and keep-alive, then
    // the read sequence is announced; a listener of the connected state
    // sees nothing sent yet.
    void linkComesUpInOrder()
    {
        QStringList log;
        // Each entry holds the number of frames sent at the moment the signal fires, so the log
        // shows the order of signals against writes and not just the order of signals.
        connect(FSession.get(), &IoSession::linkStateChanged, this, [&](IoSession::LinkState s) {
            log << QStringLiteral("state %1 sent %2").arg(int(s)).arg(tcp().Sent.size());
        });
        connect(FSession.get(), &IoSession::readSequenceStarted, this,
                [&] { log << QStringLiteral("read sent %1").arg(tcp().Sent.size()); });
        FSession->open(QStringLiteral("10.66.0.11"), 8899);
        QCOMPARE(tcp().host(), QStringLiteral("10.66.0.11"));
        QCOMPARE(tcp().port(), quint16(8899));
        QCOMPARE(FSession->linkState(), IoSession::LinkState::Connecting);
        tcp().AcceptConnection();
        // open gives state 1 with nothing sent, the accepted connection gives state 2 still with
        // nothing sent, and the sequence is announced once one frame is out.
        // closedOnConnectSendsNothing depends on that gap between the connected state and the
        // first write.
        QCOMPARE(log, (QStringList{QStringLiteral("state 1 sent 0"), QStringLiteral("state 2 sent 0"),
                                   QStringLiteral("read sent 1")}));
        QCOMPARE(tcp().Sent, QList<QByteArray>{QByteArray::fromHex("7e")});
        // The outer list has one entry per recorded call, so this also proves that keep-alive was
        // set once for the connection.
        QCOMPARE(tcp().KeepAlive, QList<QList<int>>{(QList<int>{1, 3000, 1})});
        QVERIFY(FSession->readSequenceRunning());
        QVERIFY(FSession->replyTimerActive());
    }

    // Whoever closes the link when it comes up (its tile is gone) leaves
    // nothing sent.
    void closedOnConnectSendsNothing()
    {
        // The close happens inside the session's own signal, before its connect handling has
        // finished. The session must notice the changed state when the emit returns; going on
        // regardless would send the first request, start the timer and announce a sequence on a
        // closed link.
        connect(FSession.get(), &IoSession::linkStateChanged, this, [this](IoSession::LinkState s) {
            if (s == IoSession::LinkState::Connected)
                FSession->close();
        });
        QSignalSpy started(FSession.get(), &IoSession::readSequenceStarted);
        FSession->open(QStringLiteral("10.66.0.11"), 8899);
        tcp().AcceptConnection();
        QVERIFY(tcp().Sent.isEmpty());
        QVERIFY(started.isEmpty());
        QVERIFY(!FSession->replyTimerActive());
    }

    // Opening again closes first; a failed connect closes and reports.
    void reopenAndFailure()
    {
        QSignalSpy states(FSession.get(), &IoSession::linkStateChanged);
        FSession->open(QStringLiteral("10.66.0.11"), 8899);
        tcp().AcceptConnection();
        FSession->open(QStringLiteral("10.66.0.12"), 8899);
        // Two closes after two opens, although just one link was up: the socket is closed even
        // when there was nothing to end.
        QCOMPARE(tcp().Closes, 2);
        // Index 0 is Connecting and 1 is Connected, so the Closed at 2 comes from the second open.
        // The first open announced no Closed, as the session was closed already.
        QCOMPARE(states.at(2).at(0).value<IoSession::LinkState>(), IoSession::LinkState::Closed);
        QCOMPARE(FSession->host(), QStringLiteral("10.66.0.12"));
        // Refused while the second link is still connecting, so Closed must also be reached
        // without passing through Connected.
        tcp().Refuse();
        QCOMPARE(FSession->linkState(), IoSession::LinkState::Closed);
        QCOMPARE(states.last().at(0).value<IoSession::LinkState>(), IoSession::LinkState::Closed);
    }

    // Counts, outputs, inputs, PWM: each request only after the reply to
    // the one before, nothing after the PWM reply.
    void initialReadSequence()
    {
        FSession->open(QStringLiteral("10.66.0.11"), 8899);
        tcp().AcceptConnection();
        // After the 0xfe come outputs, inputs and PWM, one byte each: 08 04 02. Three different
        // values would expose a mix-up of the order.
        tcp().Arrive(QByteArray::fromHex("fe080402"));
        QCOMPARE(FSession->outputCount(), 8);
        QCOMPARE(FSession->inputCount(), 4);
        QCOMPARE(FSession->pwmCount(), 2);
        QCOMPARE(tcp().Sent.last(), QByteArray::fromHex("0a"));
        // The lowest bit is output 0: 0x05 is 101 in binary, so outputs 0 and 2 are on and 1 is
        // off.
        tcp().Arrive(QByteArray::fromHex("8a05"));
        QVERIFY(FSession->output(0));
        QVERIFY(!FSession->output(1));
        QVERIFY(FSession->output(2));
        QCOMPARE(tcp().Sent.last(), QByteArray::fromHex("14"));
        tcp().Arrive(QByteArray::fromHex("9402"));
        QVERIFY(FSession->input(1));
        QCOMPARE(tcp().Sent.last(), QByteArray::fromHex("24"));
        // Three bytes per PWM channel, the duty and then the frequency with its high byte first:
        // 32 0064 is 50 and 100, 0a 36b0 is 10 and 14000. The third group lies beyond the two
        // channels counted and must do no harm.
        tcp().Arrive(QByteArray::fromHex("a4" "320064" "0a36b0" "050001"));
        QCOMPARE(FSession->pwm(0).duty, 50);
        QCOMPARE(FSession->pwm(0).frequency, 100);
        QCOMPARE(FSession->pwm(1).frequency, 14000);
        QVERIFY(!FSession->readSequenceRunning());
        QCOMPARE(tcp().Sent.size(), 4);
        // The same counts reply that drove the sequence at its start now just updates the counts;
        // the number of frames sent stays at four.
        tcp().Arrive(QByteArray::fromHex("fe040402"));
        QCOMPARE(tcp().Sent.size(), 4);
        QCOMPARE(FSession->outputCount(), 4);
    }

    // Counts no configuration allows (a broken or hostile device) are
    // refused: the counts stay, the report says what came, and the read
    // sequence stops there. Counts up to the limits are taken.
    void countsBeyondConfiguration_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("outputs");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<int>("pwms");
        // The limits are 24 for outputs and inputs together and 2 for PWM. 0x14 is 20, so 20 + 5 =
        // 25 is refused, while 20 + 4 = 24 is taken. Zero counts are valid too.
        QTest::newRow("FE FF FF FF") << QByteArray::fromHex("feffffff") << false << 255 << 255 << 255;
        QTest::newRow("25 channels") << QByteArray::fromHex("fe140502") << false << 20 << 5 << 2;
        QTest::newRow("3 PWM") << QByteArray::fromHex("fe040403") << false << 4 << 4 << 3;
        QTest::newRow("configuration reply too") << QByteArray::fromHex("f2ff0000") << false << 255 << 0 << 0;
        QTest::newRow("24 channels, 2 PWM") << QByteArray::fromHex("fe140402") << true << 20 << 4 << 2;
        QTest::newRow("none at all") << QByteArray::fromHex("fe000000") << true << 0 << 0 << 0;
    }

    void countsBeyondConfiguration()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, taken);
        QFETCH(int, outputs);
        QFETCH(int, inputs);
        QFETCH(int, pwms);
        FSession->open(QStringLiteral("10.66.0.11"), 8899);
        // In the refused rows all three counts differ from 3, 2 and 1, so a reply that was wrongly
        // taken, even in part, would show. Opening the link must keep these assumed counts.
        FSession->assumeCounts(3, 2, 1);
        tcp().AcceptConnection();
        // Created after assumeCounts, so that it sees nothing but the signal caused by the reply.
        QSignalSpy counts(FSession.get(), &IoSession::countsChanged);
        tcp().Sent.clear();
        tcp().Arrive(reply);
        // In these reports value holds the inputs and value2 the outputs, the reverse of their
        // order in the frame.
        QCOMPARE(FReports.last().kind, taken ? Report::Counts : Report::CountsRefused);
        QCOMPARE(FReports.last().value, inputs);
        QCOMPARE(FReports.last().value2, outputs);
        QCOMPARE(FSession->outputCount(), taken ? outputs : 3);
        QCOMPARE(FSession->inputCount(), taken ? inputs : 2);
        QCOMPARE(FSession->pwmCount(), taken ? pwms : 1);
        QCOMPARE(counts.size(), taken ? 1 : 0);
        if (!taken) {
            // A refusal also carries the PWM count, in the channel field. A taken counts report
            // leaves that field at 0, as the counts row of replies shows, so it is checked for
            // refusals alone.
            QCOMPARE(FReports.last().channel, pwms);
            QVERIFY(!FSession->readSequenceRunning());
            QVERIFY(tcp().Sent.isEmpty());
        }
    }

    // Each reply out of the read sequence: its report, and no request.
    void replies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("kind");       // -1: no report
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("value");
        QTest::newRow("failed") << QByteArray::fromHex("0000") << int(Report::Failed) << 0 << 0;
        QTest::newRow("busy") << QByteArray::fromHex("7f7f") << int(Report::Busy) << 0 << 0;
        // The report keeps the channel number of the frame, which counts from 1, whereas output()
        // counts from 0. The value stays 0 even though the output went on.
        QTest::newRow("output on") << QByteArray::fromHex("820301") << int(Report::OutputSwitched) << 3 << 0;
        // With four outputs, channels 9 and 0 fall outside 1 to 4 and are dropped without a
        // report. A PWM channel beyond the count is handled differently: it is reported as
        // NoSuchChannel, without its number.
        QTest::newRow("output beyond") << QByteArray::fromHex("820901") << -1 << 0 << 0;
        QTest::newRow("output 0") << QByteArray::fromHex("820001") << -1 << 0 << 0;
        QTest::newRow("all on") << QByteArray::fromHex("8501") << int(Report::AllOn) << 0 << 0;
        QTest::newRow("all off") << QByteArray::fromHex("8400") << int(Report::AllOff) << 0 << 0;
        QTest::newRow("inverted") << QByteArray::fromHex("860f") << int(Report::Inverted) << 0 << 0;
        QTest::newRow("duty") << QByteArray::fromHex("a20232") << int(Report::PwmDuty) << 2 << 50;
        QTest::newRow("duty beyond") << QByteArray::fromHex("a20332") << int(Report::NoSuchChannel) << 0 << 0;
        QTest::newRow("freq") << QByteArray::fromHex("b20236b0") << int(Report::PwmFrequency) << 2 << 14000;
        QTest::newRow("freq beyond") << QByteArray::fromHex("b30336b0") << int(Report::NoSuchChannel) << 0 << 0;
        QTest::newRow("saved") << QByteArray::fromHex("fa") << int(Report::Saved) << 0 << 0;
        // The 4 is the number of inputs; this table does not look at value2, where the outputs
        // are.
        QTest::newRow("counts") << QByteArray::fromHex("f2040402") << int(Report::Counts) << 0 << 4;
        QTest::newRow("unknown") << QByteArray::fromHex("99") << -1 << 0 << 0;
        QTest::newRow("empty") << QByteArray() << -1 << 0 << 0;
    }

    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, kind);
        QFETCH(int, channel);
        QFETCH(int, value);
        connectWithCounts();
        // Puts a request on the wire so that the reply timer runs. The reply need not belong to
        // it: a duty reply, an unknown byte or an empty block ends the wait for all on just as
        // well.
        FSession->switchAllOutputs(IoSession::AllOutputs::On);
        QVERIFY(FSession->replyTimerActive());
        tcp().Sent.clear();
        tcp().Arrive(reply);
        // Every block stops the time-out, also one that means nothing.
        QVERIFY(!FSession->replyTimerActive());
        QVERIFY(tcp().Sent.isEmpty());
        if (kind < 0) {
            QVERIFY(FReports.isEmpty());
            // Without this return the checks below would index an empty list.
            return;
        }
        QCOMPARE(FReports.size(), 1);
        QCOMPARE(int(FReports.at(0).kind), kind);
        QCOMPARE(FReports.at(0).channel, channel);
        QCOMPARE(FReports.at(0).value, value);
    }

    // What the replies leave in the state the panels show.
    void replyState()
    {
        connectWithCounts();
        tcp().Arrive(QByteArray::fromHex("820301"));
        QVERIFY(FSession->output(2));
        tcp().Arrive(QByteArray::fromHex("8501"));
        QVERIFY(FSession->output(0) && FSession->output(3));
        tcp().Arrive(QByteArray::fromHex("8400"));
        QVERIFY(!FSession->output(2));
        // All outputs were off before this, and inverting that held state would turn all four on.
        // 0x0a is 1010 in binary and leaves just 1 and 3 on, so the state comes from the reply's
        // bits.
        tcp().Arrive(QByteArray::fromHex("860a"));
        QVERIFY(FSession->output(1) && FSession->output(3) && !FSession->output(0));
        tcp().Arrive(QByteArray::fromHex("a20232"));
        QCOMPARE(FSession->pwm(1).duty, 50);
        // New counts start from all off.
        tcp().Arrive(QByteArray::fromHex("f2060402"));
        // Outputs 1 and 3 were on and PWM 1 had duty 50 until now, so values carried over to the
        // new counts would be caught.
        QCOMPARE(FSession->outputCount(), 6);
        for (int i = 0; i < 6; ++i)
            QVERIFY(!FSession->output(i));
        QCOMPARE(FSession->pwm(1).duty, 0);
    }

    // Before the device reported its counts, replies act on the counts
    // assumed for the panels shown.
    void assumedCounts()
    {
        // Set before opening, and the counts request stays unanswered, so channel 3 and PWM 2 can
        // be accepted only because of these numbers.
        FSession->assumeCounts(4, 4, 2);
        FSession->open(QStringLiteral("10.66.0.11"), 8899);
        tcp().AcceptConnection();
        tcp().Arrive(QByteArray::fromHex("820301"));
        QVERIFY(FSession->output(2));
        tcp().Arrive(QByteArray::fromHex("a20232"));
        QCOMPARE(FSession->pwm(1).duty, 50);
        QCOMPARE(FReports.last().kind, Report::PwmDuty);
    }

    // A prompt device answers 0x72 and 0x7A in one piece.
    void countsAndSavedInOneBlock()
    {
        connectWithCounts();
        // The counts frame takes four bytes and 0xfa is a frame of its own. The session has to go
        // on parsing after the first frame, or the Saved report would be lost.
        tcp().Arrive(QByteArray::fromHex("f2080802" "fa"));
        QCOMPARE(FSession->outputCount(), 8);
        QCOMPARE(FSession->inputCount(), 8);
        QCOMPARE(FReports.size(), 2);
        QCOMPARE(FReports.at(0).kind, Report::Counts);
        QCOMPARE(FReports.at(1).kind, Report::Saved);
    }

    // No reply in time: reported, the link stays, the sequence ends.
    void timeOutKeepsLink()
    {
        FSession->open(QStringLiteral("10.66.0.11"), 8899);
        tcp().AcceptConnection();
        FSession->replyTimedOut();
        QCOMPARE(FReports.size(), 1);
        QCOMPARE(FReports.at(0).kind, Report::TimedOut);
        QVERIFY(tcp().isConnected());
        QVERIFY(!FSession->readSequenceRunning());
        QVERIFY(!FSession->replyTimerActive());
        // Out of the sequence the counts reply asks for nothing more.
        tcp().Arrive(QByteArray::fromHex("fe040402"));
        // The one frame is the counts request from connecting; within the sequence this reply
        // would have triggered the outputs request.
        QCOMPARE(tcp().Sent.size(), 1);
    }

    void actions_data()
    {
        QTest::addColumn<QString>("action");
        // The meaning depends on the action: three counts for config, a channel from 0 for out,
        // the AllOutputs value for all, and a channel with its value for duty and freq.
        QTest::addColumn<QList<int>>("args");
        QTest::addColumn<QByteArray>("frames");
        QTest::addColumn<IoSession::Refusal>("refusal");
        using R = IoSession::Refusal;
        QTest::newRow("config too many") << "config" << QList<int>{20, 5, 0} << QByteArray() << R::InOutOver24;
        QTest::newRow("config pwm") << "config" << QList<int>{20, 4, 3} << QByteArray() << R::PwmOver2;
        // -1 + 4 is just 3, yet it is refused: a negative count gets the same refusal as a sum
        // over 24.
        QTest::newRow("config negative") << "config" << QList<int>{-1, 4, 0} << QByteArray() << R::InOutOver24;
        // The second argument goes out first: 20, 4, 2 becomes 72 04 14 02. The separate 7a frame
        // follows in the same action.
        QTest::newRow("config") << "config" << QList<int>{20, 4, 2} << QByteArray::fromHex("72041402" "7a") << R::None;
        // The row names give the state before the toggle. Output 3 is off, so 02 switches it on;
        // output 1 is on, so 01 switches it off. Channels count from 0 in the call and from 1 in
        // the frame.
        QTest::newRow("output 3 is off") << "out" << QList<int>{2} << QByteArray::fromHex("0203") << R::None;
        QTest::newRow("output 1 is on") << "out" << QList<int>{0} << QByteArray::fromHex("0101") << R::None;
        QTest::newRow("all on") << "all" << QList<int>{int(IoSession::AllOutputs::On)} << QByteArray::fromHex("05") << R::None;
        QTest::newRow("all off") << "all" << QList<int>{int(IoSession::AllOutputs::Off)} << QByteArray::fromHex("04") << R::None;
        QTest::newRow("invert") << "all" << QList<int>{int(IoSession::AllOutputs::Invert)} << QByteArray::fromHex("06") << R::None;
        QTest::newRow("duty") << "duty" << QList<int>{1, 55} << QByteArray::fromHex("220237") << R::None;
        // The frequency has two bytes, so 65535 is the last value that fits, as ffff. 65536 and
        // negative values are refused instead of being cut to 16 bits.
        QTest::newRow("freq max") << "freq" << QList<int>{1, 65535} << QByteArray::fromHex("3202ffff") << R::None;
        QTest::newRow("freq over") << "freq" << QList<int>{0, 65536} << QByteArray() << R::FrequencyOver;
        QTest::newRow("freq negative") << "freq" << QList<int>{0, -1} << QByteArray() << R::FrequencyOver;
    }

    void actions()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, args);
        QFETCH(QByteArray, frames);
        QFETCH(IoSession::Refusal, refusal);
        connectWithCounts();
        // Turns on output 0 alone, which the toggle rows rely on and which the last check expects
        // unchanged.
        tcp().Arrive(QByteArray::fromHex("8a01"));
        tcp().Sent.clear();
        IoSession::Refusal got = IoSession::Refusal::None;
        if (action == QLatin1String("config"))
            got = FSession->configure(args[0], args[1], args[2]);
        else if (action == QLatin1String("out"))
            FSession->toggleOutput(args[0]);
        else if (action == QLatin1String("all"))
            FSession->switchAllOutputs(IoSession::AllOutputs(args[0]));
        else if (action == QLatin1String("duty"))
            FSession->setPwmDuty(args[0], args[1]);
        else
            got = FSession->setPwmFrequency(args[0], args[1]);
        QCOMPARE(got, refusal);
        // Joined, because config sends two frames: the bytes and their order count, not how they
        // were split into writes.
        QCOMPARE(tcp().Sent.join(), frames);
        // A refused action must not start the timer, or a time-out would be reported for a request
        // that never went out.
        QCOMPARE(FSession->replyTimerActive(), !frames.isEmpty());
        // The state follows the reply, not the request.
        QVERIFY(FSession->output(0));
    }

    // Without a link nothing goes out and no timer starts; the checks
    // still refuse.
    void noLinkSendsNothing()
    {
        QSignalSpy sent(FSession.get(), &IoSession::bytesSent);
        FSession->toggleOutput(0);
        FSession->switchAllOutputs(IoSession::AllOutputs::On);
        FSession->setPwmDuty(0, 10);
        // None means that the values are acceptable, not that anything was sent. The limits are
        // checked without regard to the link, so the next call is refused even here.
        QCOMPARE(FSession->configure(4, 4, 2), IoSession::Refusal::None);
        QCOMPARE(FSession->configure(20, 5, 0), IoSession::Refusal::InOutOver24);
        QVERIFY(tcp().Sent.isEmpty());
        QVERIFY(sent.isEmpty());
        QVERIFY(!FSession->replyTimerActive());
    }

    // The traffic signals carry exactly what crossed the link.
    void trafficSignals()
    {
        QSignalSpy sent(FSession.get(), &IoSession::bytesSent);
        QSignalSpy received(FSession.get(), &IoSession::bytesReceived);
        FSession->open(QStringLiteral("10.66.0.11"), 8899);
        tcp().AcceptConnection();
        tcp().Arrive(QByteArray::fromHex("7f7f"));
        // Still one frame after the busy reply, so that reply does not move the read sequence on
        // to its next request.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).at(0).toByteArray(), QByteArray::fromHex("7e"));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray::fromHex("7f7f"));
        // Both name the device they crossed to.
        QCOMPARE(sent.at(0).at(1).toString(), QStringLiteral("10.66.0.11:8899"));
        QCOMPARE(received.at(0).at(1).toString(), QStringLiteral("10.66.0.11:8899"));
    }
};

// Runs the tests under a QCoreApplication, which gives the session's timer an event loop without
// needing a display. The moc include below is required because the Q_OBJECT class is defined in
// this source file.
QTEST_GUILESS_MAIN(TestIoSession)
#include "tst_iosession.moc"
