// The input watch on an I/O link through the fake client socket: a tick
// sends one input read and only when nothing waits for a reply, the link's
// end stops it, an upgrade pauses it, and the interval keeps to its range.

#include "FakeSockets.h"

#include "InputWatch.h"
#include "IoSession.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <limits>

namespace {

const QByteArray ReadInputs = QByteArray::fromHex("14");

int readsIn(const QList<QByteArray> &sent)
{
    return int(sent.count(ReadInputs));
}

} // namespace

class TestInputWatch : public QObject
{
    Q_OBJECT

private:
    FakeClientSocket *FSocket = nullptr;
    std::unique_ptr<IoSession> FSession;
    std::unique_ptr<InputWatch> FWatch;

    FakeClientSocket &tcp() { return *FSocket; }

    // Connected with 4 outputs, 4 inputs and 2 PWM; the read sequence
    // answered to its end, nothing waiting.
    void connectAndRead()
    {
        FSession->open(QStringLiteral("10.66.0.11"), 8899);
        tcp().AcceptConnection();
        tcp().Arrive(QByteArray::fromHex("fe040402"));
        tcp().Arrive(QByteArray::fromHex("8a00"));
        tcp().Arrive(QByteArray::fromHex("9400"));
        tcp().Arrive(QByteArray::fromHex("a4" "0a01f4" "0a01f4"));
        QVERIFY(!FSession->readSequenceRunning());
        QVERIFY(!FSession->replyTimerActive());
        tcp().Sent.clear();
    }

private slots:
    void init()
    {
        auto socket = std::make_unique<FakeClientSocket>();
        FSocket = socket.get();
        FSession = std::make_unique<IoSession>(std::move(socket));
        FWatch = std::make_unique<InputWatch>(*FSession);
    }

    void cleanup()
    {
        FWatch.reset();
        FSession.reset();
        FSocket = nullptr;
    }

    // Off until started; a start without a link starts nothing.
    void offUntilStarted()
    {
        QSignalSpy running(FWatch.get(), &InputWatch::runningChanged);
        QVERIFY(!FWatch->isRunning());
        QVERIFY(!FWatch->start());
        QVERIFY(!FWatch->isRunning());
        connectAndRead();
        FWatch->tick();
        QVERIFY(tcp().Sent.isEmpty());
        QVERIFY(running.isEmpty());
        QVERIFY(FWatch->start());
        QCOMPARE(running.size(), 1);
        QCOMPARE(running.at(0).at(0).toBool(), true);
        // A second start is no second run.
        QVERIFY(FWatch->start());
        QCOMPARE(running.size(), 1);
        auto *timer = FWatch->findChild<QTimer *>(QStringLiteral("tmr_InputWatch"));
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), InputWatch::DefaultIntervalMs);
    }

    // Each tick after a reply sends one read; the reply updates the inputs.
    void ticksSendReadsAndInputsFollow()
    {
        connectAndRead();
        QSignalSpy inputs(FSession.get(), &IoSession::inputsChanged);
        QVERIFY(FWatch->start());
        FWatch->tick();
        QCOMPARE(tcp().Sent, QList<QByteArray>{ReadInputs});
        tcp().Arrive(QByteArray::fromHex("9404"));
        QCOMPARE(inputs.size(), 1);
        QVERIFY(FSession->input(2));
        QVERIFY(!FSession->input(0));
        FWatch->tick();
        QCOMPARE(tcp().Sent, (QList<QByteArray>{ReadInputs, ReadInputs}));
        tcp().Arrive(QByteArray::fromHex("9401"));
        QVERIFY(FSession->input(0));
        QVERIFY(!FSession->input(2));
        QCOMPARE(FWatch->readsSent(), 2);
        QCOMPARE(FWatch->ticksSkipped(), 0);
    }

    // Whatever request is unanswered, ticks add nothing behind it; once it
    // is answered (or given up) the next tick reads again.
    void noReadWhileRequestPending_data()
    {
        QTest::addColumn<int>("request");        // 0 the watch's own read, 1 an output switch, 2 all on
        QTest::addColumn<QByteArray>("reply");   // ends the wait; empty: the reply time-out
        QTest::newRow("own read") << 0 << QByteArray::fromHex("9401");
        QTest::newRow("output switch") << 1 << QByteArray::fromHex("820101");
        QTest::newRow("all on") << 2 << QByteArray::fromHex("8501");
        QTest::newRow("silent device") << 0 << QByteArray();
    }

    void noReadWhileRequestPending()
    {
        QFETCH(int, request);
        QFETCH(QByteArray, reply);
        connectAndRead();
        QVERIFY(FWatch->start());
        switch (request) {
        case 0: FWatch->tick(); break;
        case 1: FSession->switchOutput(0, true); break;
        case 2: FSession->switchAllOutputs(IoSession::AllOutputs::On); break;
        }
        QCOMPARE(tcp().Sent.size(), 1);
        for (int i = 0; i < 5; ++i)
            FWatch->tick();
        QCOMPARE(tcp().Sent.size(), 1);
        QCOMPARE(FWatch->ticksSkipped(), 5);
        if (reply.isEmpty())
            FSession->replyTimedOut();
        else
            tcp().Arrive(reply);
        FWatch->tick();
        QCOMPARE(tcp().Sent.size(), 2);
        QCOMPARE(tcp().Sent.last(), ReadInputs);
    }

    // The read sequence of a fresh link goes first.
    void waitsForReadSequence()
    {
        FSession->open(QStringLiteral("10.66.0.11"), 8899);
        tcp().AcceptConnection();
        QVERIFY(FWatch->start());
        tcp().Arrive(QByteArray::fromHex("fe040402"));
        tcp().Arrive(QByteArray::fromHex("8a00"));
        FWatch->tick();
        // The sequence's own input read went out, no second one.
        QCOMPARE(readsIn(tcp().Sent), 1);
        tcp().Arrive(QByteArray::fromHex("9400"));
        FWatch->tick();
        QCOMPARE(readsIn(tcp().Sent), 1);
        tcp().Arrive(QByteArray::fromHex("a4" "0a01f4" "0a01f4"));
        FWatch->tick();
        QCOMPARE(readsIn(tcp().Sent), 2);
        QCOMPARE(tcp().Sent.last(), ReadInputs);
    }

    // Any end of the link stops the watch; ticks after it send nothing, also
    // once a new link is up, until it is started again.
    void stopsWhenLinkEnds_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("closed") << 0;
        QTest::newRow("socket error") << 1;
        QTest::newRow("opened elsewhere") << 2;
    }

    void stopsWhenLinkEnds()
    {
        QFETCH(int, how);
        connectAndRead();
        QVERIFY(FWatch->start());
        QSignalSpy running(FWatch.get(), &InputWatch::runningChanged);
        switch (how) {
        case 0: FSession->close(); break;
        case 1: tcp().Refuse(); break;
        case 2: FSession->open(QStringLiteral("10.66.0.12"), 8899); break;
        }
        QVERIFY(!FWatch->isRunning());
        QCOMPARE(running.size(), 1);
        QCOMPARE(running.at(0).at(0).toBool(), false);
        if (how == 2)
            tcp().AcceptConnection();
        tcp().Sent.clear();
        tcp().Arrive(QByteArray::fromHex("fe040402"));
        tcp().Arrive(QByteArray::fromHex("8a00"));
        tcp().Arrive(QByteArray::fromHex("9400"));
        tcp().Arrive(QByteArray::fromHex("a4" "0a01f4" "0a01f4"));
        const int before = readsIn(tcp().Sent);
        FWatch->tick();
        QCOMPARE(readsIn(tcp().Sent), before);
    }

    // Paused ticks send nothing; after resume they read again. A closed link
    // still stops a paused watch.
    void pauseAndResume()
    {
        connectAndRead();
        QVERIFY(FWatch->start());
        QSignalSpy paused(FWatch.get(), &InputWatch::pausedChanged);
        FWatch->pause();
        FWatch->pause();
        QVERIFY(FWatch->isPaused());
        QCOMPARE(paused.size(), 1);
        FWatch->tick();
        FWatch->tick();
        QVERIFY(tcp().Sent.isEmpty());
        QVERIFY(FWatch->isRunning());
        FWatch->resume();
        QVERIFY(!FWatch->isPaused());
        QCOMPARE(paused.size(), 2);
        QCOMPARE(paused.at(1).at(0).toBool(), false);
        FWatch->tick();
        QCOMPARE(tcp().Sent, QList<QByteArray>{ReadInputs});
        tcp().Arrive(QByteArray::fromHex("9400"));
        FWatch->pause();
        FSession->close();
        QVERIFY(!FWatch->isRunning());
    }

    // The watch's own read, and only it, is marked while it goes out.
    void ownReadIsMarked()
    {
        connectAndRead();
        QList<bool> marks;
        connect(FSession.get(), &IoSession::bytesSent, this, [&] { marks << FWatch->isSending(); });
        QVERIFY(FWatch->start());
        FWatch->tick();
        tcp().Arrive(QByteArray::fromHex("9400"));
        FSession->readInputs();
        QCOMPARE(marks, (QList<bool>{true, false}));
        QVERIFY(!FWatch->isSending());
    }

    void intervalClamped_data()
    {
        QTest::addColumn<qint64>("asked");
        QTest::addColumn<int>("used");
        QTest::newRow("default") << qint64(1000) << 1000;
        QTest::newRow("lowest") << qint64(250) << 250;
        QTest::newRow("below") << qint64(249) << 250;
        QTest::newRow("zero") << qint64(0) << 250;
        QTest::newRow("negative") << qint64(-1000) << 250;
        QTest::newRow("highest") << qint64(60000) << 60000;
        QTest::newRow("above") << qint64(60001) << 60000;
        QTest::newRow("beyond int") << qint64(std::numeric_limits<int>::max()) * 4 << 60000;
    }

    void intervalClamped()
    {
        QFETCH(qint64, asked);
        QFETCH(int, used);
        QCOMPARE(InputWatch::clampInterval(asked), used);
        if (asked >= std::numeric_limits<int>::min() && asked <= std::numeric_limits<int>::max()) {
            FWatch->setInterval(int(asked));
            QCOMPARE(FWatch->interval(), used);
        }
    }
};

QTEST_GUILESS_MAIN(TestInputWatch)
#include "tst_inputwatch.moc"
