// The engine as one set, made from one socket factory: which socket each
// part gets, and that a search has emptied the list before anyone else
// hears of it.

#include "FakeSocketFactory.h"

#include "DeviceEngine.h"
#include "SocketFactory.h"

#include <QtTest>

class TestDeviceEngine : public QObject
{
    Q_OBJECT

private slots:
    void partsAndSockets()
    {
        FakeSocketFactory sockets;
        DeviceEngine engine(sockets);
        QVERIFY(sockets.Udp);
        QCOMPARE(sockets.Tcp.size(), 2);
        engine.ioSession().open(QStringLiteral("10.66.0.11"), 8899);
        QCOMPARE(sockets.Tcp.at(0)->Opens, 1);
        const int ioCloses = sockets.Tcp.at(0)->Closes;
        // The engine leaves closing the I/O link for an upgrade to its user.
        QVERIFY(engine.upload().start(QStringLiteral("10.66.0.12"), QByteArray(4, 'x')));
        QCOMPARE(sockets.Tcp.at(1)->port(), quint16(1902));
        QCOMPARE(sockets.Tcp.at(0)->Closes, ioCloses);
        QVERIFY(sockets.Tcp.at(0)->isActive());
        QVERIFY(engine.discovery().open());
        QVERIFY(engine.config().restart(Bytes6{}, LogRecord{}));
        QCOMPARE(sockets.Udp->Sent.size(), 1);
    }

    void searchEmptiesTheListFirst()
    {
        FakeSocketFactory sockets;
        DeviceEngine engine(sockets);
        engine.devices().add(DeviceRecord{});
        int countWhenHeard = -1;
        connect(&engine.discovery(), &Discovery::searchStarting, this,
                [&] { countWhenHeard = engine.devices().count(); });
        QVERIFY(engine.discovery().open());
        engine.discovery().startSearch();
        QCOMPARE(countWhenHeard, 0);
    }
};

QTEST_GUILESS_MAIN(TestDeviceEngine)
#include "tst_deviceengine.moc"
