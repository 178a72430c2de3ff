// Signals of the system as a Qt signal: each one that comes is received on
// the event loop with its number, the handler leaves errno as it found it
// even when it cannot write, and the handlers found are put back.

#include "SignalNotifier.h"

#include <QSignalSpy>
#include <QtTest>

#include <cerrno>
#include <csignal>

class TestSignalNotifier : public QObject
{
    Q_OBJECT

private:
    static void (*handlerOf(int signalNumber))(int)
    {
        struct sigaction now = {};
        ::sigaction(signalNumber, nullptr, &now);
        return now.sa_handler;
    }

private slots:
    void receivedOnTheLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void receivedOnTheLoop()
    {
        QFETCH(int, signalNumber);
        const auto before = handlerOf(signalNumber);
        {
            SignalNotifier notifier({SIGINT, SIGTERM, SIGHUP});
            QSignalSpy received(&notifier, &SignalNotifier::received);
            QVERIFY(handlerOf(signalNumber) != before);
            QCOMPARE(::raise(signalNumber), 0);
            QCOMPARE(::raise(signalNumber), 0);
            // Not in the handler: only on the loop.
            QCOMPARE(received.count(), 0);
            QTRY_COMPARE(received.count(), 2);
            QCOMPARE(received.at(0).at(0).toInt(), signalNumber);
            QCOMPARE(received.at(1).at(0).toInt(), signalNumber);
        }
        QVERIFY(handlerOf(signalNumber) == before);
    }

    // Far more signals than the socket holds before the loop reads it: the
    // writes that find it full fail, errno is still the caller's, and what
    // was written arrives.
    void errnoKeptWhenThePipeIsFull()
    {
        SignalNotifier notifier({SIGTERM});
        QSignalSpy received(&notifier, &SignalNotifier::received);
        constexpr int Raised = 20000;
        for (int i = 0; i < Raised; ++i) {
            errno = EDOM;
            ::raise(SIGTERM);
            QCOMPARE(errno, EDOM);
        }
        QTRY_VERIFY(received.count() > 0);
        QTest::qWait(50);
        QVERIFY2(received.count() < Raised, "the socket never filled");
        // Reading it empty makes room again.
        const qsizetype first = received.count();
        QCOMPARE(::raise(SIGTERM), 0);
        QTRY_COMPARE(received.count(), first + 1);
    }
};

QTEST_GUILESS_MAIN(TestSignalNotifier)
#include "tst_signalnotifier.moc"
