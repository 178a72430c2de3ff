// The program's UDP endpoint on real sockets, on loopback only (127.0.0.1):
// what waited before a mark is delivered ahead of what came after it, also
// when the mark is made while a datagram is being handled, as a search
// started from a reply does.

#include "QtSockets.h"

#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

namespace {

// A port nothing here holds right now.
quint16 freePort()
{
    QUdpSocket probe;
    return probe.bind(QHostAddress::LocalHost, 0) ? probe.localPort() : 0;
}

} // namespace

class TestUdpEndpoint : public QObject
{
    Q_OBJECT

private slots:
    void markInsideAHandler_data()
    {
        QTest::addColumn<bool>("markInHandler");
        QTest::newRow("mark while the first datagram is handled") << true;
        QTest::newRow("no mark") << false;
    }

    // "first" and "waiting" wait in the socket's queue; while "first" is
    // handled, a mark takes "waiting" and "late" arrives after the mark.
    void markInsideAHandler()
    {
        QFETCH(bool, markInHandler);
        const quint16 port = freePort();
        QVERIFY(port != 0);
        QtSocketFactory factory;
        std::unique_ptr<UdpEndpoint> endpoint = factory.createUdpEndpoint();
        QVERIFY2(endpoint->open({port}), qPrintable(endpoint->errorString()));
        QUdpSocket peer;
        QVERIFY(peer.bind(QHostAddress::LocalHost, 0));

        QList<QByteArray> order;
        bool marked = false;
        int passedAt = -1;
        connect(endpoint.get(), &UdpEndpoint::backlogPassed, this, [&] { passedAt = int(order.size()); });
        connect(endpoint.get(), &UdpEndpoint::datagram, this, [&](const QByteArray &bytes) {
            order << bytes;
            if (bytes != "first")
                return;
            if (markInHandler)
                marked = endpoint->markBacklog();
            // On loopback the datagram is queued when the call returns.
            QCOMPARE(peer.writeDatagram("late", QHostAddress::LocalHost, port), qint64(4));
        });
        for (const char *bytes : {"first", "waiting"})
            QCOMPARE(peer.writeDatagram(bytes, qstrlen(bytes), QHostAddress::LocalHost, port), qint64(qstrlen(bytes)));
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 3, 5000);
        QCOMPARE(order, (QList<QByteArray>{"first", "waiting", "late"}));
        QCOMPARE(marked, markInHandler);
        // backlogPassed comes after the marked datagram, before the late one.
        QCOMPARE(passedAt, markInHandler ? 2 : -1);
    }
};

QTEST_GUILESS_MAIN(TestUdpEndpoint)
#include "tst_udpendpoint.moc"
