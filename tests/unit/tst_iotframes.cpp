/*
 * Pins, byte for byte, the request frames that the builders produce and what decodeIotReply makes
 * of the bytes that come back. The data slots feed rows of hex to the slots they are named after,
 * so a change in either direction shows up as a failing row. Requests take channels counted from 0
 * and send them counted from 1; replies are decoded with the number as received. Bit sets are
 * checked both ways, through bitSetState and makeBitSet.
 */
#include <QtTest>

#include "protocol/ioframes.h"

// Lets a QVariant hold the enum, which the "kind" column needs for addColumn and QFETCH.
Q_DECLARE_METATYPE(IoReply::Kind)

class TestIOTFrames : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the rows for a slot by adding _data to its name, so rename both together.
    void requests_data();
    void requests();
    void decode_data();
    void decode();
    void pwmRecords_data();
    void pwmRecords();
    void bitSet();
    void twoRepliesInOneEvent();
};

void TestIOTFrames::requests_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");
    // Channel 2 is sent as 2 + 1 = 03. The flag is the wanted state, the reverse of what the
    // output shows: false gives 01, whose reply 81 decodes as OutputOff.
    QTest::newRow("output 3 shows ON") << iotOutputFrame(2, false) << QByteArray::fromHex("0103");
    QTest::newRow("output 3 shows OFF") << iotOutputFrame(2, true) << QByteArray::fromHex("0203");
    // The frequency goes out high byte first: 14000 is 0x36b0.
    QTest::newRow("frequency 14000 ch 2") << iotPwmFrequencyFrame(1, 14000) << QByteArray::fromHex("320236b0");
    QTest::newRow("duty 55 ch 1") << iotPwmDutyFrame(0, 55) << QByteArray::fromHex("220137");
    QTest::newRow("configure 8/8/2") << iotConfigFrame(8, 8, 2) << QByteArray::fromHex("72080802");
    QTest::newRow("save") << iotFrame(IOTReqSaveConfig) << QByteArray::fromHex("7a");
    QTest::newRow("counts") << iotFrame(IOTReqReadCounts) << QByteArray::fromHex("7e");
    QTest::newRow("all off") << iotFrame(IOTReqAllOff) << QByteArray::fromHex("04");
    // 255 + 1 = 256 does not fit the one channel byte, so only its low eight bits, 00, are sent.
    QTest::newRow("channel 256 cut") << iotOutputFrame(255, true) << QByteArray::fromHex("0200");
}

void TestIOTFrames::requests()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    QCOMPARE(frame, expected);
}

void TestIOTFrames::decode_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<IoReply::Kind>("kind");
    QTest::addColumn<int>("a");   // channel or output count
    QTest::addColumn<int>("b");   // duty, frequency or input count
    QTest::addColumn<int>("c");   // PWM count
    // The first byte picks the kind, but a wrong length still gives Ignored: 0000 is Failed,
    // 000000 is not.
    QTest::newRow("failed") << QByteArray::fromHex("0000") << IoReply::Failed << 0 << 0 << 0;
    QTest::newRow("failed long") << QByteArray::fromHex("000000") << IoReply::Ignored << 0 << 0 << 0;
    QTest::newRow("busy") << QByteArray::fromHex("7f7f") << IoReply::Busy << 0 << 0 << 0;
    QTest::newRow("busy wrong") << QByteArray::fromHex("7f00") << IoReply::Ignored << 0 << 0 << 0;
    QTest::newRow("out off") << QByteArray::fromHex("810300") << IoReply::OutputOff << 3 << 0 << 0;
    QTest::newRow("out on") << QByteArray::fromHex("820501") << IoReply::OutputOn << 5 << 0 << 0;
    QTest::newRow("out on short") << QByteArray::fromHex("8205") << IoReply::Ignored << 0 << 0 << 0;
    // The second byte has to agree with the first: 84 needs 00 and 85 needs 01.
    QTest::newRow("all off") << QByteArray::fromHex("8400") << IoReply::AllOff << 0 << 0 << 0;
    QTest::newRow("all off wrong") << QByteArray::fromHex("8401") << IoReply::Ignored << 0 << 0 << 0;
    QTest::newRow("all on") << QByteArray::fromHex("8501") << IoReply::AllOn << 0 << 0 << 0;
    QTest::newRow("all on wrong") << QByteArray::fromHex("8500") << IoReply::Ignored << 0 << 0 << 0;
    QTest::newRow("duty") << QByteArray::fromHex("a20237") << IoReply::PWMDuty << 2 << 55 << 0;
    QTest::newRow("duty a3") << QByteArray::fromHex("a30164") << IoReply::PWMDuty << 1 << 100 << 0;
    QTest::newRow("duty short") << QByteArray::fromHex("a202") << IoReply::Ignored << 0 << 0 << 0;
    QTest::newRow("freq") << QByteArray::fromHex("b20236b0") << IoReply::PWMFreq << 2 << 14000 << 0;
    QTest::newRow("freq b3") << QByteArray::fromHex("b301000e") << IoReply::PWMFreq << 1 << 14 << 0;
    QTest::newRow("freq short") << QByteArray::fromHex("b20236") << IoReply::Ignored << 0 << 0 << 0;
    QTest::newRow("counts") << QByteArray::fromHex("fe080802") << IoReply::Counts << 8 << 8 << 2;
    QTest::newRow("counts 5 bytes") << QByteArray::fromHex("fe08080200") << IoReply::Ignored << 0 << 0 << 0;
    QTest::newRow("config counts") << QByteArray::fromHex("f2040201") << IoReply::ConfigCounts << 4 << 2 << 1;
    QTest::newRow("saved") << QByteArray::fromHex("fa") << IoReply::Saved << 0 << 0 << 0;
    QTest::newRow("unknown") << QByteArray::fromHex("99") << IoReply::Ignored << 0 << 0 << 0;
    QTest::newRow("empty") << QByteArray() << IoReply::Ignored << 0 << 0 << 0;
}

void TestIOTFrames::decode()
{
    QFETCH(QByteArray, data);
    QFETCH(IoReply::Kind, kind);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    const IoReply r = decodeIotReply(data);
    // QCOMPARE leaves the slot on a mismatch, so the fields below are compared only for the right
    // kind.
    QCOMPARE(r.kind, kind);
    switch (kind) {
    case IoReply::Counts:
    case IoReply::ConfigCounts:
        QCOMPARE(r.outputs, a);
        QCOMPARE(r.inputs, b);
        QCOMPARE(r.pwms, c);
        break;
    case IoReply::PWMDuty:
        QCOMPARE(r.channel, a);
        QCOMPARE(r.duty, b);
        break;
    case IoReply::PWMFreq:
        QCOMPARE(r.channel, a);
        QCOMPARE(r.frequency, b);
        break;
    // Rows without a channel have a = 0, so this also checks that channel stays 0 for kinds such
    // as Ignored.
    default:
        QCOMPARE(r.channel, a);
        break;
    }
}

void TestIOTFrames::pwmRecords_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("records");
    // Records of three bytes follow the first byte: one for the percentage, two for the frequency.
    // 7 - 1 = 6 bytes make two.
    QTest::newRow("seven bytes") << QByteArray::fromHex("a4320064" "0a36b0") << 2;
    // The leftover ff is dropped; unlike in a Counts reply, it does not spoil the whole.
    QTest::newRow("eight bytes") << QByteArray::fromHex("a4320064" "0a36b0" "ff") << 2;
    QTest::newRow("header only") << QByteArray::fromHex("a4") << 0;
    QTest::newRow("partial record") << QByteArray::fromHex("a43200") << 0;
}

void TestIOTFrames::pwmRecords()
{
    QFETCH(QByteArray, data);
    QFETCH(int, records);
    const IoReply r = decodeIotReply(data);
    QCOMPARE(r.kind, IoReply::PWMStates);
    QCOMPARE(r.pwm.size(), records);
    if (records == 2) {
        QCOMPARE(int(r.pwm.at(0).percentage), 0x32);
        QCOMPARE(int(r.pwm.at(0).frequency()), 100);
        QCOMPARE(int(r.pwm.at(1).percentage), 10);
        QCOMPARE(int(r.pwm.at(1).frequency()), 14000);
    }
}

void TestIOTFrames::bitSet()
{
    const IoReply r = decodeIotReply(QByteArray::fromHex("8a05"));
    QCOMPARE(r.kind, IoReply::OutputStates);
    // 05 is binary 0101 and the lowest bit is state 0, hence on, off, on, off.
    const QList<bool> expected{true, false, true, false};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(bitSetState(r.bits, i), std::optional<bool>(expected.at(i)));
    // Beyond the received bytes there is no state.
    QCOMPARE(bitSetState(r.bits, 8), std::nullopt);
    QCOMPARE(bitSetState(QByteArray(), 0), std::nullopt);
    QCOMPARE(decodeIotReply(QByteArray::fromHex("94")).bits.size(), 0);
    QCOMPARE(decodeIotReply(QByteArray::fromHex("86ff01")).kind, IoReply::Inverted);

    QList<bool> states(17, false);
    // 17 states need three bytes. State 9 = 8 + 1 is bit 1 of the second byte, 02; state 16 is bit
    // 0 of the third, 01.
    states[0] = states[9] = states[16] = true;
    QCOMPARE(makeBitSet(states), QByteArray::fromHex("010201"));
    for (int i = 0; i < states.size(); ++i)
        QCOMPARE(bitSetState(makeBitSet(states), i), std::optional<bool>(states.at(i)));
}

void TestIOTFrames::twoRepliesInOneEvent()
{
    // Read as one reply whose first byte decides.
    QCOMPARE(decodeIotReply(QByteArray::fromHex("8a05" "9401")).kind, IoReply::OutputStates);
    // Six bytes where Counts takes exactly four, so the second reply costs the first one too.
    QCOMPARE(decodeIotReply(QByteArray::fromHex("fe080802" "8a00")).kind, IoReply::Ignored);
}

QTEST_GUILESS_MAIN(TestIOTFrames)
#include "tst_iotframes.moc"
