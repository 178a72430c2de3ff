// The web upgrade without any window: its frames, the block sequence over
// its own client socket, and every way it ends, as events.

#include "FakeSockets.h"
#include "TestFrames.h"

#include "WebUpload.h"
#include "protocol/uploadframes.h"

#include <QSignalSpy>
#include <QtTest>

using Event = WebUpload::Event;

// Drives an upload by playing the device's side on a fake socket: a test starts it, accepts or
// refuses the connection, feeds replies in and checks what was sent. Reported events and progress
// values are collected in lists in the order they come. init builds a new upload and empties the
// lists before each test, so no test depends on another.
class TestWebUpload : public QObject
{
    Q_OBJECT

private:
    // Borrowed: the upload owns the socket, so this pointer is valid only while FUpload lives.
    FakeClientSocket *FSocket = nullptr;
    std::unique_ptr<WebUpload> FUpload;
    QList<Event> FEvents;
    QList<int> FProgress;

    FakeClientSocket &tcp() { return *FSocket; }

    // Brings the upload to the point where the request of six 0xFF bytes is out and a reply is
    // due. It then empties the lists, so a test sees only what it causes itself. A failed check
    // here leaves just this helper, and the calling test goes on.
    void startConnected(const QByteArray &image)
    {
        QVERIFY(FUpload->start(QStringLiteral("10.66.0.11"), image));
        tcp().AcceptConnection();
        QCOMPARE(tcp().Sent, QList<QByteArray>{QByteArray(6, char(0xFF))});
        tcp().Sent.clear();
        FEvents.clear();
        FProgress.clear();
    }

private slots:
    void init()
    {
        auto socket = std::make_unique<FakeClientSocket>();
        // The plain pointer must be taken before the move, which leaves the unique_ptr empty.
        FSocket = socket.get();
        FUpload = std::make_unique<WebUpload>(std::move(socket));
        FEvents.clear();
        FProgress.clear();
        connect(FUpload.get(), &WebUpload::reported, this, [this](Event e) { FEvents << e; });
        connect(FUpload.get(), &WebUpload::progressChanged, this, [this](int p) { FProgress << p; });
    }

    void cleanup()
    {
        // Destroys the socket along with the upload, so the borrowed pointer is cleared right
        // after.
        FUpload.reset();
        FSocket = nullptr;
    }

    // Only a whole reply counts: an acknowledgement cut to two bytes or with one byte glued on is
    // ignored. The next block is the acknowledged number plus one in 16 bits, so 7 gives 8 and
    // 65535 gives 0.
    void decodeReplies_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("next");
        QTest::newRow("ready") << Ready << int(WebUpReply::Ready) << 0;
        QTest::newRow("ack 7") << frame(0x04, 7) << int(WebUpReply::Acknowledge) << 8;
        QTest::newRow("ack 65535 wraps") << frame(0x04, 0xFFFF) << int(WebUpReply::Acknowledge) << 0;
        QTest::newRow("split ack") << frame(0x04, 0).left(2) << int(WebUpReply::Ignored) << 0;
        QTest::newRow("glued ack") << frame(0x04, 0) + char(0xAA) << int(WebUpReply::Ignored) << 0;
        QTest::newRow("other code") << frame(0x05, 0) << int(WebUpReply::Ignored) << 0;
        QTest::newRow("almost ready") << QByteArray::fromHex("aaaaaa00") << int(WebUpReply::Ignored) << 0;
    }

    void decodeReplies()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(int, next);
        const WebUpReply reply = decodeWebUpReply(bytes);
        QCOMPARE(int(reply.kind), kind);
        QCOMPARE(int(reply.nextBlock()), next);
    }

    // Starting: the I/O side hears of it first, then the connection opens;
    // connected sends the request and marks the transfer.
    void startAndConnect()
    {
        QStringList log;
        // Notes how often the socket had been opened at the moment of the signal; 0 proves that
        // listeners run before the connection attempt.
        connect(FUpload.get(), &WebUpload::starting, this,
                [&] { log << QStringLiteral("starting opens %1").arg(tcp().Opens); });
        QSignalSpy transferring(FUpload.get(), &WebUpload::transferringChanged);
        QVERIFY(FUpload->start(QStringLiteral("10.66.0.11"), pattern(10)));
        QCOMPARE(log, QStringList{QStringLiteral("starting opens 0")});
        QCOMPARE(tcp().host(), QStringLiteral("10.66.0.11"));
        QCOMPARE(tcp().port(), WebUpPort);
        QCOMPARE(FEvents, QList<Event>{Event::Connecting});
        // Running begins with the start, transferring only with the connection.
        QVERIFY(FUpload->isRunning());
        QVERIFY(!FUpload->isTransferring());
        tcp().AcceptConnection();
        QCOMPARE(FEvents, (QList<Event>{Event::Connecting, Event::Connected}));
        QCOMPARE(transferring.size(), 1);
        QVERIFY(FUpload->isTransferring());
        QCOMPARE(tcp().Sent, QList<QByteArray>{QByteArray(6, char(0xFF))});
        // Keep-alive is set up once, when the connection is made.
        QCOMPARE(tcp().KeepAlive.size(), 1);
        QVERIFY(FUpload->replyTimerActive());
    }

    // Blocks hold 512 bytes and progress is the whole percentage sent: 512 of 1000 gives 51, the
    // remaining 488 give 100. An image that is an exact multiple ends with an empty block, so 1024
    // bytes take three blocks.
    void blockSequence_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("lengths");
        QTest::addColumn<QList<int>>("progress");
        QTest::newRow("1000 bytes") << 1000 << QList<int>{512, 488} << QList<int>{51, 100};
        QTest::newRow("1024 bytes, empty last block") << 1024 << QList<int>{512, 512, 0} << QList<int>{50, 100, 100};
        QTest::newRow("one byte") << 1 << QList<int>{1} << QList<int>{100};
        // 133120 is 260 times 512, so 261 blocks go out with the empty one. The empty progress
        // list turns the percentage check off for this row.
        QTest::newRow("largest image") << 133120 << QList<int>(260, 512) + QList<int>{0} << QList<int>();
    }

    void blockSequence()
    {
        QFETCH(int, size);
        QFETCH(QList<int>, lengths);
        QFETCH(QList<int>, progress);
        const QByteArray image = pattern(size);
        startConnected(image);
        QByteArray received;
        tcp().Arrive(Ready);
        for (int n = 0; n < lengths.size(); ++n) {
            QCOMPARE(tcp().Sent.size(), 1);
            // Taking the block out empties the list, so the size check of the next round proves
            // that one acknowledgement brings exactly one block.
            const QByteArray block = tcp().Sent.takeFirst();
            QCOMPARE(block.left(4), frame(0x03, n));
            QCOMPARE(block.size(), 4 + lengths.at(n));
            // Without the four header bytes the blocks must join up to the image, with nothing
            // lost, doubled or out of order.
            received += block.mid(4);
            if (!progress.isEmpty())
                QCOMPARE(FProgress.last(), progress.at(n));
            QVERIFY(FUpload->replyTimerActive());
            // Acknowledging block n calls for block n + 1; after the last block it completes the
            // upload.
            tcp().Arrive(frame(0x04, n));
        }
        QCOMPARE(received, image);
        QVERIFY(tcp().Sent.isEmpty());
        QCOMPARE(FEvents, QList<Event>{Event::Completed});
        // Progress goes back to 0 at the end, after having reached 100.
        QCOMPARE(FProgress.last(), 0);
        QVERIFY(!FUpload->isRunning());
        QVERIFY(!FUpload->isTransferring());
        QVERIFY(!FUpload->replyTimerActive());
        // The connection stays open; what it says later changes nothing.
        QVERIFY(FUpload->isConnected());
        // During a transfer this acknowledgement would bring block 1; after completion it must
        // bring nothing.
        tcp().Arrive(frame(0x04, 0));
        QVERIFY(tcp().Sent.isEmpty());
    }

    // The next block is the acknowledged number plus one, whatever was sent.
    void acknowledgementNumber_data()
    {
        QTest::addColumn<int>("acked");
        QTest::addColumn<int>("next"); // -1: finished
        QTest::newRow("ack of block 3 after block 0") << 3 << 4;
        QTest::newRow("ack of the last block early") << 5 << -1;
        QTest::newRow("ack 65535 wraps to block 0") << 0xFFFF << 0;
    }

    void acknowledgementNumber()
    {
        QFETCH(int, acked);
        QFETCH(int, next);
        // 3000 bytes are five full blocks and one of 440, numbered 0 to 5, so an acknowledgement
        // of 5 finishes the upload.
        const QByteArray image = pattern(3000);
        startConnected(image);
        tcp().Arrive(Ready);
        // Drops block 0, which the ready reply has just brought out.
        tcp().Sent.clear();
        tcp().Arrive(frame(0x04, acked));
        if (next < 0) {
            QVERIFY(tcp().Sent.isEmpty());
            QCOMPARE(FEvents, QList<Event>{Event::Completed});
            return;
        }
        QCOMPARE(tcp().Sent.size(), 1);
        QCOMPARE(tcp().Sent.first().left(4), frame(0x03, next));
        // The data must match the number in the header: block 4 starts at byte 4 * 512 = 2048, and
        // after the wrap block 0 starts at byte 0 again.
        QCOMPARE(tcp().Sent.first().mid(4), image.mid(512 * next, 512));
    }

    // Ignored replies leave the time-out running; it closes and ends.
    void timeOut()
    {
        startConnected(pattern(1000));
        tcp().Arrive(Ready);
        tcp().Arrive(QByteArray::fromHex("8a01"));
        QVERIFY(FUpload->replyTimerActive());
        // Called directly in place of waiting for the timer.
        FUpload->replyTimedOut();
        // The time-out closes the socket itself, and that close must not be reported as a lost
        // link on top.
        QCOMPARE(FEvents, QList<Event>{Event::TimedOut});
        QVERIFY(!tcp().isActive());
        QVERIFY(!FUpload->isRunning());
        QVERIFY(!FUpload->replyTimerActive());
        QCOMPARE(FProgress.last(), 0);
    }

    // A link that breaks mid-transfer or never comes up ends the upgrade,
    // and says which of the two happened and how far it got.
    void linkLost_data()
    {
        // Confirmed bytes count what was acknowledged, not what was sent. After the ready reply
        // block 0 is out but the count is 0; its acknowledgement makes it 512, although block 1 is
        // out by then.
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("acks");
        QTest::addColumn<int>("event");
        QTest::addColumn<qint64>("confirmed");
        QTest::newRow("refused") << false << 0 << int(Event::ConnectFailed) << qint64(0);
        QTest::newRow("dropped after ready") << true << 0 << int(Event::LinkLost) << qint64(0);
        QTest::newRow("dropped after block 0") << true << 1 << int(Event::LinkLost) << qint64(512);
    }

    void linkLost()
    {
        QFETCH(bool, connected);
        QFETCH(int, acks);
        QFETCH(int, event);
        QFETCH(qint64, confirmed);
        if (connected) {
            startConnected(pattern(1000));
            tcp().Arrive(Ready);
            for (int block = 0; block < acks; ++block)
                tcp().Arrive(frame(0x04, quint16(block)));
            // Closing the fake socket from the test stands for the link dropping.
            tcp().close();
        } else {
            FUpload->start(QStringLiteral("10.66.0.11"), pattern(1000));
            // Removes the Connecting event, so that the list holds only the ending.
            FEvents.clear();
            tcp().Refuse();
        }
        QCOMPARE(FEvents, QList<Event>{Event(event)});
        // The image size and the confirmed bytes must stay readable after the end, so a message
        // can tell how far the upload got.
        QCOMPARE(FUpload->imageSize(), qint64(1000));
        QCOMPARE(FUpload->confirmedBytes(), confirmed);
        QVERIFY(!FUpload->isRunning());
        QVERIFY(!FUpload->isTransferring());
        QVERIFY(!FUpload->replyTimerActive());
    }

    // Without an image nothing goes out: a failure without a text of its own.
    void noImage()
    {
        // An empty image does not stop the start: the connection and the request go as usual, and
        // the failure comes with the first acknowledgement.
        startConnected(QByteArray());
        tcp().Arrive(frame(0x04, 0));
        QVERIFY(tcp().Sent.isEmpty());
        QCOMPARE(FEvents, QList<Event>{Event::Failed});
        QVERIFY(!FUpload->isRunning());
    }

    // Blanks alone count as no host, just like an empty text.
    void emptyHostRefused_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "  ";
    }

    void emptyHostRefused()
    {
        QFETCH(QString, host);
        QSignalSpy starting(FUpload.get(), &WebUpload::starting);
        QVERIFY(!FUpload->start(host, pattern(10)));
        QCOMPARE(FEvents, QList<Event>{Event::NoHost});
        QCOMPARE(tcp().Opens, 0);
        // The refusal comes before the starting signal, so listeners are not told of an upload
        // that never begins.
        QVERIFY(starting.isEmpty());
        QVERIFY(!FUpload->isRunning());
    }

    // A second start while connecting drops the first connection without a
    // report and takes the new address and image.
    void startAgainWhileConnecting()
    {
        FUpload->start(QStringLiteral("10.66.0.11"), pattern(10));
        FEvents.clear();
        QVERIFY(FUpload->start(QStringLiteral("10.66.0.12"), pattern(20)));
        // The dropped attempt must leave neither ConnectFailed nor LinkLost in the list.
        QCOMPARE(FEvents, QList<Event>{Event::Connecting});
        QCOMPARE(tcp().host(), QStringLiteral("10.66.0.12"));
        tcp().AcceptConnection();
        tcp().Sent.clear();
        tcp().Arrive(Ready);
        // Four header bytes plus the 20 bytes of the second image; the first image would give 14.
        QCOMPARE(tcp().Sent.first().size(), 4 + 20);
    }
};

QTEST_GUILESS_MAIN(TestWebUpload)
#include "tst_webupload.moc"
