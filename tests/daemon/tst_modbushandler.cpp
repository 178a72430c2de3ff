// The Modbus map over a device link on the fake client socket: reads from
// the link's state, every exception with nothing sent to the device, writes
// turned into the fewest device requests and answered only when the device's
// replies confirmed them, and refusals, silence and lost links as exceptions.

#include "FakeSockets.h"

#include "DeviceLink.h"
#include "ModbusRequestHandler.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Transaction, protocol and length take 2 bytes each and the unit 1, so the function code is at
// index 7.
constexpr int HeaderLength = 7;

// The request as the library hands it on: MBAP header (transaction,
// protocol, length, unit) and the PDU.
QByteArray request(int unit, const char *pduHex)
{
    const QByteArray pdu = QByteArray::fromHex(pduHex);
    QByteArray adu = QByteArray::fromHex("00010000");
    // The length field counts the unit byte as well as the PDU, high byte first: a 5-byte PDU
    // gives 00 06.
    adu.append(char((pdu.size() + 1) >> 8)).append(char((pdu.size() + 1) & 0xFF)).append(char(unit));
    return adu + pdu;
}

QList<QByteArray> hexList(const QStringList &hex)
{
    QList<QByteArray> out;
    for (const QString &h : hex)
        out << QByteArray::fromHex(h.toLatin1());
    return out;
}

} // namespace

// The tests drive a real DeviceLink and ModbusRequestHandler with no network: a PDU goes in
// through handle(), the frames for the device show up in tcp().Sent, the test plays the device
// with Arrive(), and the answers collect in m_answers. init() builds a fresh, online set for each
// test, so no state is carried over.
class TestModbusHandler : public QObject
{
    Q_OBJECT

private:
    // Owned by m_link, which gets it in init(). The pointer dangles from cleanup() until the next
    // init() sets it again.
    FakeClientSocket *m_socket = nullptr;
    std::unique_ptr<DeviceLink> m_link;
    std::unique_ptr<ModbusRequestHandler> m_handler;
    std::unique_ptr<QSignalSpy> m_answers;

    FakeClientSocket &tcp() { return *m_socket; }

    // Unit 1: 4 outputs, 4 inputs, 2 PWM; output 2 and input 1 on, PWM
    // 10 % at 500 Hz and 20 % at 1000 Hz. Unit 2: a device not found yet.
    void bringOnline()
    {
        m_link->start(QStringLiteral("10.66.0.11"), 8899);
        tcp().AcceptConnection();
        // The device's part of the start: the counts 4, 4 and 2, then the output bits (02 is
        // output 2), the input bits (01 is input 1), and 3 bytes for each PWM, the duty and the
        // 16-bit frequency: 14 03e8 is 20 % at 1000 Hz.
        tcp().Arrive(QByteArray::fromHex("fe040402"));
        tcp().Arrive(QByteArray::fromHex("8a02"));
        tcp().Arrive(QByteArray::fromHex("9401"));
        tcp().Arrive(QByteArray::fromHex("a4" "0a01f4" "1403e8"));
        QVERIFY(m_link->isOnline());
        // Drops the frames of the start, so Sent holds what the test's own requests caused.
        tcp().Sent.clear();
    }

    // Gives the answer only if it came during handle(). A write that waits for the device has none
    // yet, so the marker 0xFF comes back, which no test here expects as an exception; tests that
    // queue writes ignore the result. Earlier answers are cleared first and lost.
    ModbusAnswer send(int unit, const char *pduHex)
    {
        m_answers->clear();
        m_handler->handle(m_handler->nextRequestId(), request(unit, pduHex), HeaderLength);
        if (m_answers->size() != 1)
            return ModbusAnswer{ModbusAnswer::Exception(0xFF), {}, {}, {}, {}};
        return m_answers->takeFirst().at(1).value<ModbusAnswer>();
    }

private slots:
    // QSignalSpy can record an argument of a custom type only once the meta-type is known, so this
    // runs before init() makes the first spy.
    void initTestCase() { qRegisterMetaType<ModbusAnswer>(); }

    void init()
    {
        auto socket = std::make_unique<FakeClientSocket>();
        m_socket = socket.get();
        m_link = std::make_unique<DeviceLink>(std::move(socket), 1000);
        // The first callback finds the link of a unit, the second tells whether the unit exists.
        // Unit 1 has both, unit 2 exists without a link and so gets 0B for its coils, and other
        // units get 0A.
        m_handler = std::make_unique<ModbusRequestHandler>(
            [this](int unit) { return unit == 1 ? m_link.get() : nullptr; }, [](int unit) { return unit == 1 || unit == 2; });
        m_answers = std::make_unique<QSignalSpy>(m_handler.get(), &ModbusRequestHandler::answered);
        bringOnline();
    }

    void cleanup()
    {
        // The reverse of the order in init(): the handler works on a link it doesn't own and must
        // go before it.
        m_answers.reset();
        m_handler.reset();
        m_link.reset();
    }

    void tablesFollowTheDevice()
    {
        // This one coil read brings back the four tables whole, so they can be checked together.
        const ModbusAnswer a = send(1, "01" "0000" "0004");
        QCOMPARE(int(a.exception), 0);
        QCOMPARE(a.coils, (QList<bool>{false, true, false, false}));
        QCOMPARE(a.discreteInputs, (QList<bool>{true, false, false, false}));
        // Frequencies start at register 100, so two PWMs make 100 + 2 registers; 2 to 99 are a gap
        // that is in the list but can't be read.
        QCOMPARE(a.holdingRegisters.size(), 102);
        QCOMPARE(a.holdingRegisters.mid(0, 2), (QList<quint16>{10, 20}));
        QCOMPARE(a.holdingRegisters.mid(100), (QList<quint16>{500, 1000}));
        QCOMPARE(a.inputRegisters, (QList<quint16>{4, 4, 2, 1}));
        QVERIFY(tcp().Sent.isEmpty());
        // A poll's reply (or a change made over MQTT) is in the next read.
        tcp().Arrive(QByteArray::fromHex("8a0f"));
        tcp().Arrive(QByteArray::fromHex("9406"));
        // 0f sets bits 0 to 3, the four outputs; 06 sets bits 1 and 2, inputs 2 and 3.
        const ModbusAnswer b = send(1, "02" "0000" "0004");
        QCOMPARE(b.coils, (QList<bool>{true, true, true, true}));
        QCOMPARE(b.discreteInputs, (QList<bool>{false, true, true, false}));
    }

    // Addresses in the PDUs count from 0, the names of coils, inputs and frequencies from 1: coil
    // 4 is address 0003 and frequency 2 is 0065, which is 100 + 1. The literal pieces are
    // function, address and count, joined by the compiler.
    void readsInTheMap_data()
    {
        QTest::addColumn<QByteArray>("pdu");
        QTest::newRow("coils 1..4") << QByteArray("01" "0000" "0004");
        QTest::newRow("coil 4") << QByteArray("01" "0003" "0001");
        QTest::newRow("inputs 2..4") << QByteArray("02" "0001" "0003");
        QTest::newRow("duties") << QByteArray("03" "0000" "0002");
        QTest::newRow("frequency 2") << QByteArray("03" "0065" "0001");
        QTest::newRow("frequencies") << QByteArray("03" "0064" "0002");
        QTest::newRow("counts and link") << QByteArray("04" "0000" "0004");
        QTest::newRow("link") << QByteArray("04" "0003" "0001");
    }

    void readsInTheMap()
    {
        QFETCH(QByteArray, pdu);
        QCOMPARE(int(send(1, pdu.constData()).exception), 0);
        QVERIFY(tcp().Sent.isEmpty());
    }

    // Rows that break two rules fix the order of the checks: 2001 coils also run past the map, yet
    // 03 is expected, so the count is checked before the addresses. The same goes for 126 and 124
    // registers.
    void exceptions_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QByteArray>("pdu");
        QTest::addColumn<int>("exception");
        QTest::newRow("report server id") << 1 << QByteArray("11") << 0x01;
        QTest::newRow("read/write registers") << 1 << QByteArray("17" "0000" "0001" "0000" "0001" "02" "0000") << 0x01;
        QTest::newRow("mask write") << 1 << QByteArray("16" "0000" "00ff" "0000") << 0x01;
        // Coils 4 and 5: one address past the end refuses the whole read, with no shortened reply.
        QTest::newRow("coils past 4") << 1 << QByteArray("01" "0003" "0002") << 0x02;
        QTest::newRow("coil 100") << 1 << QByteArray("01" "0064" "0001") << 0x02;
        QTest::newRow("no coils") << 1 << QByteArray("01" "0000" "0000") << 0x03;
        QTest::newRow("2001 coils") << 1 << QByteArray("01" "0000" "07d1") << 0x03;
        QTest::newRow("input 5") << 1 << QByteArray("02" "0004" "0001") << 0x02;
        QTest::newRow("duty 3") << 1 << QByteArray("03" "0002" "0001") << 0x02;
        QTest::newRow("duty 2..3") << 1 << QByteArray("03" "0001" "0002") << 0x02;
        // Registers 99 and 100: the second exists, but 99 is in the gap.
        QTest::newRow("across the gap") << 1 << QByteArray("03" "0063" "0002") << 0x02;
        QTest::newRow("frequency 3") << 1 << QByteArray("03" "0066" "0001") << 0x02;
        QTest::newRow("126 registers") << 1 << QByteArray("03" "0000" "007e") << 0x03;
        QTest::newRow("input register 4") << 1 << QByteArray("04" "0004" "0001") << 0x02;
        QTest::newRow("input registers 0..4") << 1 << QByteArray("04" "0000" "0005") << 0x02;
        QTest::newRow("no input registers") << 1 << QByteArray("04" "0000" "0000") << 0x03;
        QTest::newRow("short request") << 1 << QByteArray("03" "0000" "00") << 0x03;
        QTest::newRow("write coil 5") << 1 << QByteArray("05" "0004" "ff00") << 0x02;
        QTest::newRow("coil value") << 1 << QByteArray("05" "0000" "1234") << 0x03;
        QTest::newRow("duty 101") << 1 << QByteArray("06" "0000" "0065") << 0x03;
        QTest::newRow("frequency 0") << 1 << QByteArray("06" "0064" "0000") << 0x03;
        QTest::newRow("write duty 3") << 1 << QByteArray("06" "0002" "0032") << 0x02;
        QTest::newRow("write register 50") << 1 << QByteArray("06" "0032" "0001") << 0x02;
        QTest::newRow("write no coils") << 1 << QByteArray("0f" "0000" "0000" "00") << 0x03;
        QTest::newRow("coil bytes") << 1 << QByteArray("0f" "0000" "0004" "02" "0f00") << 0x03;
        // One data byte is announced, as 4 coils need, but the PDU ends before it.
        QTest::newRow("coil bytes short") << 1 << QByteArray("0f" "0000" "0004" "01") << 0x03;
        QTest::newRow("write coils 3..5") << 1 << QByteArray("0f" "0002" "0003" "01" "07") << 0x02;
        QTest::newRow("duties over 100") << 1 << QByteArray("10" "0000" "0002" "04" "0032" "0065") << 0x03;
        // The second value, 1000, is within the limits; one bad value refuses the whole write.
        QTest::newRow("frequencies 0") << 1 << QByteArray("10" "0064" "0002" "04" "0000" "03e8") << 0x03;
        QTest::newRow("duties 2..3") << 1 << QByteArray("10" "0001" "0002" "04" "0032" "0032") << 0x02;
        QTest::newRow("register bytes") << 1 << QByteArray("10" "0000" "0002" "02" "0032") << 0x03;
        QTest::newRow("124 registers") << 1 << QByteArray("10" "0000" "007c" "f8") << 0x03;
        QTest::newRow("unit 9") << 9 << QByteArray("01" "0000" "0001") << 0x0a;
        QTest::newRow("unit 0") << 0 << QByteArray("01" "0000" "0001") << 0x0a;
        QTest::newRow("unit 255") << 255 << QByteArray("04" "0000" "0001") << 0x0a;
        QTest::newRow("not found yet") << 2 << QByteArray("01" "0000" "0001") << 0x0b;
        QTest::newRow("write not found yet") << 2 << QByteArray("05" "0000" "ff00") << 0x0b;
    }

    // Answered at once, and the device hears nothing of it.
    void exceptions()
    {
        QFETCH(int, unit);
        QFETCH(QByteArray, pdu);
        QFETCH(int, exception);
        // send() returns 0xFF when nothing was answered at once, so this also proves that the
        // answer didn't wait.
        QCOMPARE(int(send(unit, pdu.constData()).exception), exception);
        QVERIFY(tcp().Sent.isEmpty());
        QCOMPARE(m_handler->pendingWrites(), 0);
    }

    // Input registers stay readable without a link, and register 3 then tells that the device is
    // offline. A unit with no link yet gives four zeros instead of an exception.
    void offlineDeviceAnswersCountsOnly()
    {
        tcp().close();
        QVERIFY(!m_link->isOnline());
        QCOMPARE(int(send(1, "01" "0000" "0001").exception), 0x0b);
        QCOMPARE(int(send(1, "06" "0000" "0032").exception), 0x0b);
        const ModbusAnswer counts = send(1, "04" "0000" "0004");
        QCOMPARE(int(counts.exception), 0);
        QCOMPARE(counts.inputRegisters.at(3), quint16(0));
        const ModbusAnswer unknown = send(2, "04" "0000" "0004");
        QCOMPARE(unknown.inputRegisters, (QList<quint16>{0, 0, 0, 0}));
    }

    // The frames column holds the requests expected at the device in order, replies what it sends
    // back for each. At the start output 2 is on and the others are off, so the outputs column
    // shows what the write changed and what it left.
    void writesWaitForTheDevice_data()
    {
        QTest::addColumn<QByteArray>("pdu");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QList<bool>>("outputs");
        QTest::addColumn<QList<quint16>>("registers"); // duty 1, duty 2, frequency 1, frequency 2
        const QList<quint16> pwm{10, 20, 500, 1000};
        QTest::newRow("coil 3 on") << QByteArray("05" "0002" "ff00") << QStringList{"0203"} << QStringList{"820301"}
                                   << QList<bool>{false, true, true, false} << pwm;
        QTest::newRow("coil 2 off") << QByteArray("05" "0001" "0000") << QStringList{"0102"} << QStringList{"810200"}
                                    << QList<bool>{false, false, false, false} << pwm;
        QTest::newRow("all on") << QByteArray("0f" "0000" "0004" "01" "0f") << QStringList{"05"} << QStringList{"8501"}
                                << QList<bool>{true, true, true, true} << pwm;
        QTest::newRow("all off") << QByteArray("0f" "0000" "0004" "01" "00") << QStringList{"04"} << QStringList{"8400"}
                                 << QList<bool>{false, false, false, false} << pwm;
        QTest::newRow("all but 4") << QByteArray("0f" "0000" "0004" "01" "07") << QStringList{"05", "0104"}
                                   << QStringList{"8501", "810400"} << QList<bool>{true, true, true, false} << pwm;
        // 04 as coil data sets bit 2, which is coil 3. Switching all off and then one on takes 2
        // requests instead of 4.
        QTest::newRow("only 3") << QByteArray("0f" "0000" "0004" "01" "04") << QStringList{"04", "0203"}
                                << QStringList{"8400", "820301"} << QList<bool>{false, false, true, false} << pwm;
        // 05 sets coils 1 and 3. With two on and two off, both ways take 3 requests, and starting
        // from all on is the one expected.
        QTest::newRow("half") << QByteArray("0f" "0000" "0004" "01" "05") << QStringList{"05", "0102", "0104"}
                              << QStringList{"8501", "810200", "810400"} << QList<bool>{true, false, true, false} << pwm;
        // Part of the outputs: an all-on or all-off request would also switch 1 and 4, so each
        // coil gets its own. Output 2 is switched on although it is on already.
        QTest::newRow("coils 2..3") << QByteArray("0f" "0001" "0002" "01" "01") << QStringList{"0202", "0103"}
                                    << QStringList{"820201", "810300"} << QList<bool>{false, true, false, false} << pwm;
        QTest::newRow("duty 2") << QByteArray("06" "0001" "004b") << QStringList{"22024b"} << QStringList{"a2024b"}
                                << QList<bool>{false, true, false, false} << QList<quint16>{10, 75, 500, 1000};
        QTest::newRow("frequency 1") << QByteArray("06" "0064" "36b0") << QStringList{"320136b0"}
                                     << QStringList{"b20136b0"} << QList<bool>{false, true, false, false}
                                     << QList<quint16>{10, 20, 14000, 1000};
        QTest::newRow("duties") << QByteArray("10" "0000" "0002" "04" "001e" "0028") << QStringList{"22011e", "220228"}
                                << QStringList{"a2011e", "a20228"} << QList<bool>{false, true, false, false}
                                << QList<quint16>{30, 40, 500, 1000};
        QTest::newRow("frequency 2, 65535") << QByteArray("10" "0065" "0001" "02" "ffff") << QStringList{"3202ffff"}
                                            << QStringList{"b202ffff"} << QList<bool>{false, true, false, false}
                                            << QList<quint16>{10, 20, 500, 65535};
    }

    void writesWaitForTheDevice()
    {
        QFETCH(QByteArray, pdu);
        QFETCH(QStringList, frames);
        QFETCH(QStringList, replies);
        QFETCH(QList<bool>, outputs);
        QFETCH(QList<quint16>, registers);
        m_handler->handle(m_handler->nextRequestId(), request(1, pdu.constData()), HeaderLength);
        for (int i = 0; i < replies.size(); ++i) {
            QVERIFY2(m_answers->isEmpty(), "answered before the device confirmed");
            // One request at a time: the next frame goes out after the reply to the one before.
            QCOMPARE(tcp().Sent.size(), i + 1);
            tcp().Arrive(QByteArray::fromHex(replies.at(i).toLatin1()));
        }
        QCOMPARE(tcp().Sent.mid(0, frames.size()), hexList(frames));
        // Only the reads that follow a command, no more device requests.
        for (const QByteArray &after : tcp().Sent.mid(frames.size()))
            QVERIFY(after == QByteArray::fromHex("0a") || after == QByteArray::fromHex("24"));
        QCOMPARE(m_answers->size(), 1);
        const ModbusAnswer a = m_answers->takeFirst().at(1).value<ModbusAnswer>();
        QCOMPARE(int(a.exception), 0);
        QCOMPARE(a.coils, outputs);
        QCOMPARE((QList<quint16>{a.holdingRegisters.at(0), a.holdingRegisters.at(1), a.holdingRegisters.at(100),
                                 a.holdingRegisters.at(101)}),
                 registers);
        QCOMPARE(m_handler->pendingWrites(), 0);
    }

    // A refusal and a busy reply give 04, and so does a well-formed reply with another value than
    // asked for: 31 is a duty of 49 where 50 was written. An empty reply here means silence, which
    // gives 0B.
    void failedWrites_data()
    {
        QTest::addColumn<QByteArray>("pdu");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("exception");
        QTest::newRow("failed") << QByteArray("05" "0000" "ff00") << QByteArray::fromHex("0000") << 0x04;
        QTest::newRow("busy") << QByteArray("06" "0000" "0032") << QByteArray::fromHex("7f7f") << 0x04;
        QTest::newRow("other state") << QByteArray("05" "0000" "ff00") << QByteArray::fromHex("810100") << 0x04;
        QTest::newRow("other duty") << QByteArray("06" "0000" "0032") << QByteArray::fromHex("a20131") << 0x04;
        QTest::newRow("no answer") << QByteArray("05" "0000" "ff00") << QByteArray() << 0x0b;
    }

    void failedWrites()
    {
        QFETCH(QByteArray, pdu);
        QFETCH(QByteArray, reply);
        QFETCH(int, exception);
        m_handler->handle(m_handler->nextRequestId(), request(1, pdu.constData()), HeaderLength);
        QCOMPARE(tcp().Sent.size(), 1);
        QVERIFY(m_answers->isEmpty());
        if (reply.isEmpty())
            m_link->session().replyTimedOut();
        else
            tcp().Arrive(reply);
        QCOMPARE(m_answers->size(), 1);
        QCOMPARE(int(m_answers->takeFirst().at(1).value<ModbusAnswer>().exception), exception);
    }

    // One refused step fails the whole write; it is answered after the last.
    void oneRefusedStepFailsTheWrite()
    {
        // Coils 1 and 2 on, two steps. The first is refused and the second confirmed, and the good
        // second reply doesn't hide the refusal.
        send(1, "0f" "0000" "0002" "01" "03");
        tcp().Arrive(QByteArray::fromHex("0000"));
        QVERIFY(m_answers->isEmpty());
        tcp().Arrive(QByteArray::fromHex("820201"));
        QCOMPARE(m_answers->size(), 1);
        QCOMPARE(int(m_answers->takeFirst().at(1).value<ModbusAnswer>().exception), 0x04);
    }

    void lostLinkAnswersWrites()
    {
        // The poll's request is now waiting for a reply, so both writes queue behind it.
        m_link->poll();
        send(1, "05" "0000" "ff00");
        send(1, "06" "0064" "03e8");
        QCOMPARE(m_handler->pendingWrites(), 2);
        tcp().close();
        // Both are answered within close(), without the event loop.
        QCOMPARE(m_answers->size(), 2);
        for (const QList<QVariant> &answer : std::as_const(*m_answers))
            QCOMPARE(int(answer.at(1).value<ModbusAnswer>().exception), 0x0b);
        QCOMPARE(m_handler->pendingWrites(), 0);
    }

    // A write stuck behind other requests ends with 0B at its own time-out.
    void writeTimesOut()
    {
        // A second handler on the same link, with 50 ms as its write time-out. m_answers listens
        // to m_handler, so this one needs its own spy.
        ModbusRequestHandler quick([this](int) { return m_link.get(); }, [](int) { return true; }, 50);
        QSignalSpy answers(&quick, &ModbusRequestHandler::answered);
        m_link->poll();
        quick.handle(quick.nextRequestId(), request(1, "05" "0000" "ff00"), HeaderLength);
        // The one frame is the poll's; the write hasn't been sent.
        QCOMPARE(tcp().Sent.size(), 1);
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(int(answers.at(0).at(1).value<ModbusAnswer>().exception), 0x0b);
        QCOMPARE(quick.pendingWrites(), 0);
        // The late confirmation is not answered again.
        tcp().Arrive(QByteArray::fromHex("9401"));
        tcp().Arrive(QByteArray::fromHex("820101"));
        QCOMPARE(answers.size(), 1);
    }

    void fullQueueIsBusy()
    {
        m_link->poll();
        // Three switches each, and the two reads after them: nine fit in 32.
        for (int i = 0; i < 9; ++i)
            send(1, "0f" "0000" "0003" "01" "05");
        QCOMPARE(m_handler->pendingWrites(), 9);
        // The tenth doesn't fit: it gets 06 at once and isn't added to the pending writes.
        QCOMPARE(int(send(1, "0f" "0000" "0003" "01" "05").exception), 0x06);
        QCOMPARE(m_handler->pendingWrites(), 9);
        // Still the poll's frame alone: with no reply to it, none of the 27 switches has gone out.
        QCOMPARE(tcp().Sent.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestModbusHandler)
#include "tst_modbushandler.moc"
