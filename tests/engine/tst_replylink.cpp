// A client socket with its reply time-out, through the fake client socket:
// what goes out and when the wait starts, what comes in, a failed connect,
// and the timer's end.

#include "FakeSockets.h"

#include "ReplyLink.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

class TestReplyLink : public QObject
{
    Q_OBJECT

private:
    FakeClientSocket *FSocket = nullptr;
    std::unique_ptr<ReplyLink> FLink;

    FakeClientSocket &tcp() { return *FSocket; }

    void make(int timeoutMs)
    {
        auto socket = std::make_unique<FakeClientSocket>();
        FSocket = socket.get();
        FLink = std::make_unique<ReplyLink>(std::move(socket), timeoutMs);
    }

private slots:
    void init() { make(3000); }

    void cleanup()
    {
        FLink.reset();
        FSocket = nullptr;
    }

    // Nothing leaves before the connection is up, and the wait does not
    // start; once up, each send goes out and is reported with the peer.
    void sendsOnlyWhenConnected()
    {
        QSignalSpy sent(FLink.get(), &ReplyLink::bytesSent);
        QSignalSpy states(FLink.get(), &ReplyLink::connecting);
        FLink->open(QStringLiteral("10.66.0.11"), 8899);
        QCOMPARE(states.size(), 1);
        QVERIFY(FLink->isActive());
        QVERIFY(!FLink->isConnected());
        FLink->send(QByteArray::fromHex("7e"));
        QVERIFY(tcp().Sent.isEmpty());
        QVERIFY(sent.isEmpty());
        QVERIFY(!FLink->replyTimerActive());

        tcp().AcceptConnection();
        QVERIFY(FLink->isConnected());
        FLink->send(QByteArray::fromHex("7e"));
        FLink->send(QByteArray::fromHex("14"));
        QCOMPARE(tcp().Sent, (QList<QByteArray>{QByteArray::fromHex("7e"), QByteArray::fromHex("14")}));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).at(0).toByteArray(), QByteArray::fromHex("14"));
        QCOMPARE(sent.at(1).at(1).toString(), QStringLiteral("10.66.0.11:8899"));
        QVERIFY(FLink->replyTimerActive());
        FLink->stopReplyTimer();
        QVERIFY(!FLink->replyTimerActive());
    }

    // What arrives is announced, handed over once and reported; the wait
    // is the owner's to stop.
    void receivesAndReports()
    {
        QSignalSpy ready(FLink.get(), &ReplyLink::readyRead);
        QSignalSpy received(FLink.get(), &ReplyLink::bytesReceived);
        FLink->open(QStringLiteral("10.66.0.12"), 1902);
        tcp().AcceptConnection();
        FLink->send(QByteArray(6, char(0xFF)));
        tcp().Arrive(QByteArray::fromHex("aaaaaa0a"));
        QCOMPARE(ready.size(), 1);
        QCOMPARE(FLink->receive(), QByteArray::fromHex("aaaaaa0a"));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray::fromHex("aaaaaa0a"));
        QCOMPARE(received.at(0).at(1).toString(), QStringLiteral("10.66.0.12:1902"));
        QVERIFY(FLink->replyTimerActive());
        QVERIFY(FLink->receive().isEmpty());
    }

    // A failed connect closes the socket, and the close reports the end.
    void errorCloses()
    {
        QSignalSpy disconnected(FLink.get(), &ReplyLink::disconnected);
        FLink->open(QStringLiteral("10.66.0.11"), 8899);
        tcp().Refuse();
        QCOMPARE(tcp().Closes, 1);
        QCOMPARE(disconnected.size(), 1);
        QVERIFY(!FLink->isActive());
    }

    void keepAliveProbes()
    {
        FLink->open(QStringLiteral("10.66.0.11"), 8899);
        tcp().AcceptConnection();
        FLink->keepAlive();
        QCOMPARE(tcp().KeepAlive, QList<QList<int>>{(QList<int>{1, 3000, 1})});
    }

    // The timer carries the design's name and the interval given; its end
    // is reported.
    void timerEndsWait()
    {
        make(20);
        auto *timer = FLink->findChild<QTimer *>(QStringLiteral("tmr_TCP_TimeOut"));
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 20);
        QSignalSpy timedOut(FLink.get(), &ReplyLink::timedOut);
        FLink->open(QStringLiteral("10.66.0.11"), 8899);
        tcp().AcceptConnection();
        FLink->send(QByteArray::fromHex("7e"));
        QVERIFY(timedOut.wait());
        QCOMPARE(timedOut.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestReplyLink)
#include "tst_replylink.moc"
