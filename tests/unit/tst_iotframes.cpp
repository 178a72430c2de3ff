#include <QtTest>

#include "protocol/ioframes.h"

Q_DECLARE_METATYPE(TIOTReply::Kind)

class TestIOTFrames : public QObject
{
    Q_OBJECT

private slots:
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
    QTest::newRow("output 3 shows ON") << IOTOutputFrame(2, false) << QByteArray::fromHex("0103");
    QTest::newRow("output 3 shows OFF") << IOTOutputFrame(2, true) << QByteArray::fromHex("0203");
    QTest::newRow("frequency 14000 ch 2") << IOTPWMFreqFrame(1, 14000) << QByteArray::fromHex("320236b0");
    QTest::newRow("duty 55 ch 1") << IOTPWMDutyFrame(0, 55) << QByteArray::fromHex("220137");
    QTest::newRow("configure 8/8/2") << IOTConfigFrame(8, 8, 2) << QByteArray::fromHex("72080802");
    QTest::newRow("save") << IOTFrame(IOTReqSaveConfig) << QByteArray::fromHex("7a");
    QTest::newRow("counts") << IOTFrame(IOTReqReadCounts) << QByteArray::fromHex("7e");
    QTest::newRow("all off") << IOTFrame(IOTReqAllOff) << QByteArray::fromHex("04");
    QTest::newRow("channel 256 cut") << IOTOutputFrame(255, true) << QByteArray::fromHex("0200");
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
    QTest::addColumn<TIOTReply::Kind>("kind");
    QTest::addColumn<int>("a");   // channel or output count
    QTest::addColumn<int>("b");   // duty, frequency or input count
    QTest::addColumn<int>("c");   // PWM count
    QTest::newRow("failed") << QByteArray::fromHex("0000") << TIOTReply::Failed << 0 << 0 << 0;
    QTest::newRow("failed long") << QByteArray::fromHex("000000") << TIOTReply::Ignored << 0 << 0 << 0;
    QTest::newRow("busy") << QByteArray::fromHex("7f7f") << TIOTReply::Busy << 0 << 0 << 0;
    QTest::newRow("busy wrong") << QByteArray::fromHex("7f00") << TIOTReply::Ignored << 0 << 0 << 0;
    QTest::newRow("out off") << QByteArray::fromHex("810300") << TIOTReply::OutputOff << 3 << 0 << 0;
    QTest::newRow("out on") << QByteArray::fromHex("820501") << TIOTReply::OutputOn << 5 << 0 << 0;
    QTest::newRow("out on short") << QByteArray::fromHex("8205") << TIOTReply::Ignored << 0 << 0 << 0;
    QTest::newRow("all off") << QByteArray::fromHex("8400") << TIOTReply::AllOff << 0 << 0 << 0;
    QTest::newRow("all off wrong") << QByteArray::fromHex("8401") << TIOTReply::Ignored << 0 << 0 << 0;
    QTest::newRow("all on") << QByteArray::fromHex("8501") << TIOTReply::AllOn << 0 << 0 << 0;
    QTest::newRow("all on wrong") << QByteArray::fromHex("8500") << TIOTReply::Ignored << 0 << 0 << 0;
    QTest::newRow("duty") << QByteArray::fromHex("a20237") << TIOTReply::PWMDuty << 2 << 55 << 0;
    QTest::newRow("duty a3") << QByteArray::fromHex("a30164") << TIOTReply::PWMDuty << 1 << 100 << 0;
    QTest::newRow("duty short") << QByteArray::fromHex("a202") << TIOTReply::Ignored << 0 << 0 << 0;
    QTest::newRow("freq") << QByteArray::fromHex("b20236b0") << TIOTReply::PWMFreq << 2 << 14000 << 0;
    QTest::newRow("freq b3") << QByteArray::fromHex("b301000e") << TIOTReply::PWMFreq << 1 << 14 << 0;
    QTest::newRow("freq short") << QByteArray::fromHex("b20236") << TIOTReply::Ignored << 0 << 0 << 0;
    QTest::newRow("counts") << QByteArray::fromHex("fe080802") << TIOTReply::Counts << 8 << 8 << 2;
    QTest::newRow("counts 5 bytes") << QByteArray::fromHex("fe08080200") << TIOTReply::Ignored << 0 << 0 << 0;
    QTest::newRow("config counts") << QByteArray::fromHex("f2040201") << TIOTReply::ConfigCounts << 4 << 2 << 1;
    QTest::newRow("saved") << QByteArray::fromHex("fa") << TIOTReply::Saved << 0 << 0 << 0;
    QTest::newRow("unknown") << QByteArray::fromHex("99") << TIOTReply::Ignored << 0 << 0 << 0;
    QTest::newRow("empty") << QByteArray() << TIOTReply::Ignored << 0 << 0 << 0;
}

void TestIOTFrames::decode()
{
    QFETCH(QByteArray, data);
    QFETCH(TIOTReply::Kind, kind);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    const TIOTReply r = DecodeIOTReply(data);
    QCOMPARE(r.kind, kind);
    switch (kind) {
    case TIOTReply::Counts:
    case TIOTReply::ConfigCounts:
        QCOMPARE(r.outputs, a);
        QCOMPARE(r.inputs, b);
        QCOMPARE(r.pwms, c);
        break;
    case TIOTReply::PWMDuty:
        QCOMPARE(r.channel, a);
        QCOMPARE(r.duty, b);
        break;
    case TIOTReply::PWMFreq:
        QCOMPARE(r.channel, a);
        QCOMPARE(r.frequency, b);
        break;
    default:
        QCOMPARE(r.channel, a);
        break;
    }
}

void TestIOTFrames::pwmRecords_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("records");
    QTest::newRow("seven bytes") << QByteArray::fromHex("a4320064" "0a36b0") << 2;
    QTest::newRow("eight bytes") << QByteArray::fromHex("a4320064" "0a36b0" "ff") << 2;
    QTest::newRow("header only") << QByteArray::fromHex("a4") << 0;
    QTest::newRow("partial record") << QByteArray::fromHex("a43200") << 0;
}

void TestIOTFrames::pwmRecords()
{
    QFETCH(QByteArray, data);
    QFETCH(int, records);
    const TIOTReply r = DecodeIOTReply(data);
    QCOMPARE(r.kind, TIOTReply::PWMStates);
    QCOMPARE(r.pwm.size(), records);
    if (records == 2) {
        QCOMPARE(int(r.pwm.at(0).Percentage), 0x32);
        QCOMPARE(int(r.pwm.at(0).frequency()), 100);
        QCOMPARE(int(r.pwm.at(1).Percentage), 10);
        QCOMPARE(int(r.pwm.at(1).frequency()), 14000);
    }
}

void TestIOTFrames::bitSet()
{
    const TIOTReply r = DecodeIOTReply(QByteArray::fromHex("8a05"));
    QCOMPARE(r.kind, TIOTReply::OutputStates);
    const QList<bool> expected{true, false, true, false};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(BitSetState(r.bits, i), std::optional<bool>(expected.at(i)));
    // Beyond the received bytes there is no state.
    QCOMPARE(BitSetState(r.bits, 8), std::nullopt);
    QCOMPARE(BitSetState(QByteArray(), 0), std::nullopt);
    QCOMPARE(DecodeIOTReply(QByteArray::fromHex("94")).bits.size(), 0);
    QCOMPARE(DecodeIOTReply(QByteArray::fromHex("86ff01")).kind, TIOTReply::Inverted);

    QList<bool> states(17, false);
    states[0] = states[9] = states[16] = true;
    QCOMPARE(MakeBitSet(states), QByteArray::fromHex("010201"));
    for (int i = 0; i < states.size(); ++i)
        QCOMPARE(BitSetState(MakeBitSet(states), i), std::optional<bool>(states.at(i)));
}

void TestIOTFrames::twoRepliesInOneEvent()
{
    // Read as one reply whose first byte decides.
    QCOMPARE(DecodeIOTReply(QByteArray::fromHex("8a05" "9401")).kind, TIOTReply::OutputStates);
    QCOMPARE(DecodeIOTReply(QByteArray::fromHex("fe080802" "8a00")).kind, TIOTReply::Ignored);
}

QTEST_GUILESS_MAIN(TestIOTFrames)
#include "tst_iotframes.moc"
