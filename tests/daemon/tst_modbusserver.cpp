// The Modbus TCP server on loopback, with plain TCP sockets as clients and
// devices on answering fake sockets: the library's replies byte for byte,
// transaction numbers echoed also out of order, several requests in one
// segment, many clients at once, the allow list and broken framing.

#include "AnsweringClientSocket.h"

#include "DeviceLink.h"
#include "ModbusRequestHandler.h"
#include "ModbusServer.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Frames a PDU for either direction: requests and expected replies have the same header, so a
// reply is checked whole, with its transaction and unit. The length is the PDU plus the unit byte.
QByteArray adu(int transaction, int unit, const QByteArray &pduHex)
{
    const QByteArray pdu = QByteArray::fromHex(pduHex);
    QByteArray a;
    a.append(char(transaction >> 8)).append(char(transaction & 0xFF)).append('\0').append('\0');
    a.append(char((pdu.size() + 1) >> 8)).append(char((pdu.size() + 1) & 0xFF)).append(char(unit));
    return a + pdu;
}

} // namespace

// The clients are real sockets on loopback, the device is a fake that answers by itself. The
// client sockets live in the test thread, so a test waits for replies with the QTRY_ macros or
// readBytes(), which keep the event loop running. The server is a local of each test and is given
// *m_handler; it is gone before cleanup() resets the handler.
class TestModbusServer : public QObject
{
    Q_OBJECT

private:
    AnsweringClientSocket *m_device = nullptr;
    std::unique_ptr<DeviceLink> m_link;
    std::unique_ptr<ModbusRequestHandler> m_handler;

    // Port 0 lets the system choose a free port, which the tests read back with port(). Without an
    // argument the allow list is empty, which lets anyone in. A failed listen is only a warning
    // here; the test then fails when its client can't connect.
    std::unique_ptr<ModbusServer> startServer(const QStringList &allow = {})
    {
        ModbusSettings settings;
        settings.listen = QStringLiteral("127.0.0.1:0");
        settings.port = 0;
        for (const QString &subnet : allow)
            settings.allow.append(QHostAddress::parseSubnet(subnet));
        auto server = std::make_unique<ModbusServer>(settings, *m_handler);
        QString error;
        if (!server->listen(&error))
            qWarning("listen: %s", qPrintable(error));
        return server;
    }

    // Returns while the connection is still being made. Data written before that is buffered by
    // QTcpSocket, so tests may write at once. A given from address is the source address the
    // server sees.
    static std::unique_ptr<QTcpSocket> client(quint16 port, const QString &from = QString())
    {
        auto socket = std::make_unique<QTcpSocket>();
        if (!from.isEmpty())
            socket->bind(QHostAddress(from));
        socket->connectToHost(QHostAddress::LocalHost, port);
        return socket;
    }

    // Reads until want bytes are in, or the time runs out.
    static QByteArray readBytes(QTcpSocket &socket, int want)
    {
        QByteArray got;
        QDeadlineTimer deadline(5000);
        // On a time-out the bytes so far are returned, and the comparison shows what is missing.
        // readAll() may take in more than want, so surplus bytes that have arrived fail it too.
        while (got.size() < want && !deadline.hasExpired()) {
            // Waits by running the event loop; a blocking wait would hold up the handler in this
            // thread as well.
            if (socket.bytesAvailable() == 0)
                QTest::qWait(5);
            got += socket.readAll();
        }
        return got;
    }

private slots:
    void init()
    {
        auto socket = std::make_unique<AnsweringClientSocket>(4, 4, 2);
        m_device = socket.get();
        // The state is set before the link starts, so that the link comes online with these
        // values.
        m_device->Outputs = {false, true, false, false};
        m_device->Inputs = {true, false, false, true};
        m_device->Duty = {10, 20};
        m_device->Frequency = {500, 1000};
        m_link = std::make_unique<DeviceLink>(std::move(socket), 1000);
        // Unit 3 is the only one known; a request to another, such as 4 below, gets 0A.
        m_handler = std::make_unique<ModbusRequestHandler>([this](int unit) { return unit == 3 ? m_link.get() : nullptr; },
                                                           [](int unit) { return unit == 3; });
        m_link->start(QStringLiteral("10.66.0.11"), 8899);
        m_device->AcceptConnection();
        QTRY_VERIFY(m_link->isOnline());
    }

    void cleanup()
    {
        m_handler.reset();
        m_link.reset();
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        // Coil 1 is the lowest bit: off, on, off, off is 02, and the inputs on, off, off, on in
        // the next row are 09.
        QTest::newRow("coils") << QByteArray("01" "0000" "0004") << QByteArray("01" "01" "02");
        QTest::newRow("inputs") << QByteArray("02" "0000" "0004") << QByteArray("02" "01" "09");
        QTest::newRow("duties") << QByteArray("03" "0000" "0002") << QByteArray("03" "04" "000a" "0014");
        QTest::newRow("frequencies") << QByteArray("03" "0064" "0002") << QByteArray("03" "04" "01f4" "03e8");
        QTest::newRow("counts, link") << QByteArray("04" "0000" "0004") << QByteArray("04" "08" "0004" "0004" "0002" "0001");
        QTest::newRow("write coil") << QByteArray("05" "0003" "ff00") << QByteArray("05" "0003" "ff00");
        QTest::newRow("write duty") << QByteArray("06" "0001" "0032") << QByteArray("06" "0001" "0032");
        // Writes of several coils or registers are confirmed with address and count alone; single
        // writes are echoed whole.
        QTest::newRow("write coils") << QByteArray("0f" "0000" "0004" "01" "0f") << QByteArray("0f" "0000" "0004");
        QTest::newRow("write frequencies") << QByteArray("10" "0064" "0002" "04" "0064" "00c8")
                                           << QByteArray("10" "0064" "0002");
        // An exception is the function with its top bit set and then the code: 2b becomes ab,
        // followed by 01.
        QTest::newRow("illegal function") << QByteArray("2b" "0e" "01" "00") << QByteArray("ab" "01");
        QTest::newRow("illegal address") << QByteArray("01" "0004" "0001") << QByteArray("81" "02");
        QTest::newRow("illegal value") << QByteArray("06" "0000" "0065") << QByteArray("86" "03");
    }

    void replies()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        const auto server = startServer();
        const auto socket = client(server->port());
        QVERIFY(socket->waitForConnected(5000));
        // Two different bytes, so a swapped or lost half of the transaction number would show.
        socket->write(adu(0x1234, 3, request));
        const QByteArray expected = adu(0x1234, 3, reply);
        QCOMPARE(readBytes(*socket, int(expected.size())).toHex(), expected.toHex());
    }

    void writeReachesTheDevice()
    {
        const auto server = startServer();
        const auto socket = client(server->port());
        socket->write(adu(1, 3, "0f" "0000" "0004" "01" "05"));
        // 7 bytes of header and 5 of PDU. The reply follows the device's confirmations, so its
        // outputs can be checked next without waiting; 05 is outputs 1 and 3.
        QCOMPARE(readBytes(*socket, 12).toHex(), adu(1, 3, "0f" "0000" "0004").toHex());
        QCOMPARE(m_device->Outputs, (QList<bool>{true, false, true, false}));
        socket->write(adu(2, 3, "01" "0000" "0004"));
        QCOMPARE(readBytes(*socket, 10).toHex(), adu(2, 3, "01" "01" "05").toHex());
    }

    // A read behind a write is answered first; each reply keeps its number.
    void severalRequestsInOneSegment()
    {
        const auto server = startServer();
        const auto socket = client(server->port());
        // The library frames an unknown function without its data: the rest
        // of what the header announced must not be read as the next request.
        socket->write(adu(6, 3, "2b" "0e" "01" "00") + adu(7, 3, "05" "0000" "ff00") + adu(8, 3, "04" "0003" "0001")
                      + adu(9, 4, "01" "0000" "0001"));
        // The exceptions to 6 and 9 and the read 8 need nothing from the device and go out in
        // turn; write 7 waits for its confirmation and comes last.
        const QByteArray expected = adu(6, 3, "ab" "01") + adu(8, 3, "04" "02" "0001") + adu(9, 4, "81" "0a")
                                    + adu(7, 3, "05" "0000" "ff00");
        QCOMPARE(readBytes(*socket, int(expected.size())).toHex(), expected.toHex());
    }

    void stoppedDeviceAnswers0B()
    {
        const auto server = startServer();
        const auto socket = client(server->port());
        m_device->Answering = false;
        socket->write(adu(5, 3, "05" "0000" "ff00"));
        // The frame must have reached the device first, or there would be no reply to time out.
        QTRY_COMPARE(m_device->Sent.constLast(), QByteArray::fromHex("0201"));
        QCOMPARE(socket->bytesAvailable(), 0);
        // The reply timer's end, as after 3 s.
        m_link->session().replyTimedOut();
        QCOMPARE(readBytes(*socket, 9).toHex(), adu(5, 3, "85" "0b").toHex());
    }

    void manyClientsAtOnce()
    {
        const auto server = startServer();
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < 20; ++i)
            sockets.push_back(client(server->port()));
        for (auto &s : sockets)
            QVERIFY(s->waitForConnected(5000));
        QTRY_COMPARE(server->clientCount(), 20);
        // The loop index is the transaction number, so a reply given to the wrong client would be
        // noticed.
        for (int i = 0; i < 20; ++i)
            sockets.at(i)->write(adu(i, 3, "04" "0000" "0001"));
        for (int i = 0; i < 20; ++i)
            QCOMPARE(readBytes(*sockets.at(i), 11).toHex(), adu(i, 3, "04" "02" "0004").toHex());
        sockets.clear();
        QTRY_COMPARE(server->clientCount(), 0);
    }

    void beyondMaxClientsRefused()
    {
        const auto server = startServer();
        QSignalSpy log(server.get(), &ModbusServer::logLine);
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < ModbusServer::MaxClients; ++i)
            sockets.push_back(client(server->port()));
        // The server has to have taken in these clients before the next one connects, or that one
        // could get a free place.
        QTRY_COMPARE(server->clientCount(), ModbusServer::MaxClients);
        const auto extra = client(server->port());
        QTRY_COMPARE(extra->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(server->clientCount(), ModbusServer::MaxClients);
        QVERIFY(log.constLast().at(0).toString().contains(QLatin1String("clients already")));
    }

    void allowList_data()
    {
        QTest::addColumn<QStringList>("allow");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("served");
        QTest::newRow("anyone") << QStringList{} << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("in the subnet") << QStringList{QStringLiteral("127.0.0.0/24")} << QStringLiteral("127.0.0.5") << true;
        QTest::newRow("the host") << QStringList{QStringLiteral("10.0.5.0/24"), QStringLiteral("127.0.0.7/32")}
                                  << QStringLiteral("127.0.0.7") << true;
        QTest::newRow("outside") << QStringList{QStringLiteral("127.0.0.2/32")} << QStringLiteral("127.0.0.1") << false;
        QTest::newRow("other subnet") << QStringList{QStringLiteral("10.0.5.0/24")} << QStringLiteral("127.0.0.1") << false;
    }

    void allowList()
    {
        QFETCH(QStringList, allow);
        QFETCH(QString, from);
        QFETCH(bool, served);
        const auto server = startServer(allow);
        // Made after the server has started, so the count of 1 below is about the refused client
        // alone.
        QSignalSpy log(server.get(), &ModbusServer::logLine);
        const auto socket = client(server->port(), from);
        socket->write(adu(1, 3, "04" "0000" "0001"));
        if (served) {
            QCOMPARE(readBytes(*socket, 11).toHex(), adu(1, 3, "04" "02" "0004").toHex());
            QCOMPARE(server->clientCount(), 1);
        } else {
            QTRY_COMPARE(socket->state(), QAbstractSocket::UnconnectedState);
            QCOMPARE(socket->readAll(), QByteArray());
            QCOMPARE(server->clientCount(), 0);
            QCOMPARE(log.size(), 1);
            QCOMPARE(log.at(0).at(0).toString(), QStringLiteral("Modbus: refused %1: not in allow").arg(from));
        }
    }

    // A request split over segments waits for its end; a broken length closes.
    void framing()
    {
        const auto server = startServer();
        const auto socket = client(server->port());
        const QByteArray request = adu(3, 3, "03" "0000" "0001");
        // Cuts inside the length field, after its high byte, so the server can't know the size
        // yet.
        socket->write(request.left(5));
        // Sends the first part by itself; otherwise the two writes could leave as one segment.
        QVERIFY(socket->waitForBytesWritten(1000));
        QTest::qWait(20);
        QCOMPARE(socket->bytesAvailable(), 0);
        socket->write(request.mid(5));
        QCOMPARE(readBytes(*socket, 11).toHex(), adu(3, 3, "03" "02" "000a").toHex());
        // A length of 0 can't be right, as the unit byte alone makes it 1, so the server closes
        // the connection.
        socket->write(QByteArray::fromHex("0004" "0000" "0000" "03"));
        QTRY_COMPARE(socket->state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(server->clientCount(), 0);
    }

    // The event loop goes on meanwhile: another client is served.
    void partialRequestEndsTheClient()
    {
        const auto server = startServer();
        // Set before the clients connect, and short so the test ends soon; the log line names the
        // same 200 ms.
        server->setPartialRequestMs(200);
        QSignalSpy log(server.get(), &ModbusServer::logLine);
        const auto stalled = client(server->port());
        // 9 of 12 bytes: the header is complete, but just 2 of the PDU's 5 bytes are there.
        stalled->write(adu(1, 3, "04" "0000" "0001").left(9));
        QVERIFY(stalled->waitForBytesWritten(1000));
        const auto other = client(server->port());
        other->write(adu(2, 3, "04" "0000" "0001"));
        QCOMPARE(readBytes(*other, 11).toHex(), adu(2, 3, "04" "02" "0004").toHex());
        QTRY_COMPARE(stalled->state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(server->clientCount(), 1);
        bool logged = false;
        for (const QList<QVariant> &line : std::as_const(log))
            logged = logged || line.at(0).toString().contains(QLatin1String("request incomplete for 200 ms"));
        QVERIFY(logged);
    }
};

QTEST_GUILESS_MAIN(TestModbusServer)
#include "tst_modbusserver.moc"
