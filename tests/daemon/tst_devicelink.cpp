// One device's link for the bridge over the fake client socket: online after
// the read sequence, input polls with the full read every tenth, one request
// on the wire at a time, commands checked against the device's channels,
// followed by reads and reported as confirmed, refused or unanswered, and
// lost links tried again after growing pauses.

#include "FakeSockets.h"

#include "DeviceLink.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// In the frames used here a reply starts with the request's first byte plus 0x80: 14 is answered
// by 94, 0a by 8a and 24 by a4. The exceptions are the failed and busy replies in
// commandOutcomes_data().
const QByteArray ReadInputs = QByteArray::fromHex("14");
const QByteArray ReadOutputs = QByteArray::fromHex("0a");
const QByteArray ReadPwm = QByteArray::fromHex("24");

// Channels count from 1 as in the bridge's commands. Only some fields matter to each kind: on for
// switching, value for PWM. The all field keeps its default and is set by allOutputs().
BridgeCommand command(BridgeCommand::Kind kind, int channel, int value = 0, bool on = false)
{
    BridgeCommand c;
    c.kind = kind;
    c.mac = QStringLiteral("d8b04c000001");
    c.channel = channel;
    c.value = value;
    c.on = on;
    return c;
}

} // namespace

// Nothing here waits for real time. The tests play the device through the fake socket and call
// poll(), retry(), replyTimedOut() and connectTimedOut() themselves, so each step happens at a
// known point and the frames sent can be compared exactly.
class TestDeviceLink : public QObject
{
    Q_OBJECT

private:
    // Not owned: the socket belongs to the link it was moved into, and this pointer is good only
    // as long as that link lives.
    FakeClientSocket *m_socket = nullptr;
    std::unique_ptr<DeviceLink> m_link;

    FakeClientSocket &tcp() { return *m_socket; }

    // 4 outputs, 4 inputs, 2 PWM; output 2 and input 1 on.
    void bringOnline()
    {
        // The order of the replies matters, since each answers the request the link has just sent:
        // channel counts, outputs, inputs, PWM.
        m_link->start(QStringLiteral("10.66.0.11"), 8899);
        tcp().AcceptConnection();
        tcp().Arrive(QByteArray::fromHex("fe040402"));
        // The states are bit masks with channel 1 in the lowest bit: 02 is binary 0010, so output
        // 2 is on.
        tcp().Arrive(QByteArray::fromHex("8a02"));
        tcp().Arrive(QByteArray::fromHex("9401"));
        // Three bytes per PWM channel, the duty and then a two-byte frequency, high byte first: 0a
        // 01f4 is 10 and 500, 14 03e8 is 20 and 1000.
        tcp().Arrive(QByteArray::fromHex("a4" "0a01f4" "1403e8"));
        QVERIFY(m_link->isOnline());
        // Drops the frames of the read sequence, so the tests count what they cause themselves
        // from index 0.
        tcp().Sent.clear();
    }

private slots:
    // Qt Test calls this before each test and each table row, so no state carries over from one to
    // the next.
    void init()
    {
        auto socket = std::make_unique<FakeClientSocket>();
        // Taken before the move, which leaves the unique_ptr empty.
        m_socket = socket.get();
        m_link = std::make_unique<DeviceLink>(std::move(socket), 1000);
    }

    void onlineAfterReadSequence()
    {
        QSignalSpy online(m_link.get(), &DeviceLink::onlineChanged);
        m_link->start(QStringLiteral("10.66.0.11"), 8899);
        QCOMPARE(tcp().host(), QStringLiteral("10.66.0.11"));
        tcp().AcceptConnection();
        // An open connection is not enough. The link counts as online only once the last of the
        // four replies is in, and it then reports so a single time.
        QVERIFY(!m_link->isOnline());
        tcp().Arrive(QByteArray::fromHex("fe040402"));
        tcp().Arrive(QByteArray::fromHex("8a02"));
        tcp().Arrive(QByteArray::fromHex("9401"));
        QVERIFY(!m_link->isOnline());
        tcp().Arrive(QByteArray::fromHex("a4" "0a01f4" "1403e8"));
        QVERIFY(m_link->isOnline());
        QCOMPARE(online.size(), 1);
        QCOMPARE(online.at(0).at(0).toBool(), true);
        const IoSession &s = m_link->session();
        QCOMPARE(s.outputCount(), 4);
        // The session counts channels from 0, unlike the commands: output(1) is output 2, and
        // input(0) is input 1.
        QVERIFY(s.output(1));
        QVERIFY(s.input(0));
        QCOMPARE(s.pwm(1).duty, 20);
        QCOMPARE(s.pwm(1).frequency, 1000);
        // The link is kept alive by the engine's probes.
        QVERIFY(!tcp().KeepAlive.isEmpty());
    }

    // The count of polls starts after the read sequence that brought the link online: nine polls
    // read the inputs alone, and the tenth reads everything.
    void pollsInputsAndEveryTenthAll()
    {
        bringOnline();
        for (int i = 1; i <= 9; ++i) {
            m_link->poll();
            QCOMPARE(tcp().Sent.constLast(), ReadInputs);
            // Each poll is answered before the next, as otherwise the following read would stay in
            // the queue and not reach the wire.
            tcp().Arrive(QByteArray::fromHex("9401"));
        }
        QCOMPARE(tcp().Sent.size(), 9);
        m_link->poll();
        tcp().Arrive(QByteArray::fromHex("9401"));
        tcp().Arrive(QByteArray::fromHex("8a02"));
        tcp().Arrive(QByteArray::fromHex("a4" "0a01f4" "1403e8"));
        // Skips the nine plain polls. Each further read was sent only when the reply to the one
        // before it had arrived.
        QCOMPARE(tcp().Sent.mid(9), (QList<QByteArray>{ReadInputs, ReadOutputs, ReadPwm}));
    }

    void oneRequestOnTheWire()
    {
        bringOnline();
        m_link->poll();
        m_link->poll();
        // True means accepted, not carried out: at this point the command still waits in the
        // queue.
        QVERIFY(m_link->execute(command(BridgeCommand::Kind::SwitchOutput, 3, 0, true), nullptr));
        // The first read waits for its answer; the rest queue behind.
        QCOMPARE(tcp().Sent, QList<QByteArray>{ReadInputs});
        tcp().Arrive(QByteArray::fromHex("9401"));
        // The command goes ahead of the input read queued by the second poll, although it was
        // given later.
        QCOMPARE(tcp().Sent.constLast(), QByteArray::fromHex("0203"));
        tcp().Arrive(QByteArray::fromHex("820301"));
        // The reply to the command already updates the session, before the outputs are read again.
        QVERIFY(m_link->session().output(2));
        // The queued input read does not repeat; outputs and PWM follow the command.
        tcp().Arrive(QByteArray::fromHex("9401"));
        tcp().Arrive(QByteArray::fromHex("8a06"));
        // Index 0 is the first poll and index 1 the command, so the follow-up reads start at 2.
        QCOMPARE(tcp().Sent.mid(2), (QList<QByteArray>{ReadInputs, ReadOutputs, ReadPwm}));
    }

    // Switching sends 02 for on or 01 for off and then the channel. PWM values follow the channel
    // in hex: 75 is 4b, and 14000 is the two bytes 36 b0.
    void commandFrames_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("output 1 on") << int(BridgeCommand::Kind::SwitchOutput) << 1 << 0 << true << QByteArray::fromHex("0201");
        QTest::newRow("output 4 off") << int(BridgeCommand::Kind::SwitchOutput) << 4 << 0 << false << QByteArray::fromHex("0104");
        // Output 2 is on: a toggle switches it off.
        QTest::newRow("toggle 2") << int(BridgeCommand::Kind::ToggleOutput) << 2 << 0 << false << QByteArray::fromHex("0102");
        // Output 1 is off, so the toggle switches it on even though the row's on is false. The
        // direction comes from the last state read, not from the command.
        QTest::newRow("toggle 1") << int(BridgeCommand::Kind::ToggleOutput) << 1 << 0 << false << QByteArray::fromHex("0201");
        QTest::newRow("duty") << int(BridgeCommand::Kind::PwmDuty) << 2 << 75 << false << QByteArray::fromHex("22024b");
        QTest::newRow("frequency") << int(BridgeCommand::Kind::PwmFrequency) << 1 << 14000 << false
                                   << QByteArray::fromHex("320136b0");
    }

    void commandFrames()
    {
        QFETCH(int, kind);
        QFETCH(int, channel);
        QFETCH(int, value);
        QFETCH(bool, on);
        QFETCH(QByteArray, frame);
        bringOnline();
        QString error;
        // The table holds the kind as an int, which needs no metatype registration, and it is
        // turned back into the enum here.
        QVERIFY2(m_link->execute(command(BridgeCommand::Kind(kind), channel, value, on), &error), qPrintable(error));
        QCOMPARE(tcp().Sent, QList<QByteArray>{frame});
    }

    // These frames are a single byte without a channel; the device applies them to all its outputs
    // at once.
    void allOutputs_data()
    {
        QTest::addColumn<int>("all");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("on") << int(BridgeCommand::All::On) << QByteArray::fromHex("05");
        QTest::newRow("off") << int(BridgeCommand::All::Off) << QByteArray::fromHex("04");
        QTest::newRow("invert") << int(BridgeCommand::All::Invert) << QByteArray::fromHex("06");
    }

    void allOutputs()
    {
        QFETCH(int, all);
        QFETCH(QByteArray, frame);
        bringOnline();
        BridgeCommand c = command(BridgeCommand::Kind::AllOutputs, 0);
        c.all = BridgeCommand::All(all);
        QVERIFY(m_link->execute(c, nullptr));
        QCOMPARE(tcp().Sent, QList<QByteArray>{frame});
    }

    // bringOnline() reports 4 outputs and 2 PWM channels, so output 5 and PWM 3 are the first ones
    // past the end.
    void refusesChannelsItLacks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("channel");
        QTest::newRow("output 5") << int(BridgeCommand::Kind::SwitchOutput) << 5;
        QTest::newRow("toggle 9") << int(BridgeCommand::Kind::ToggleOutput) << 9;
        QTest::newRow("pwm 3 duty") << int(BridgeCommand::Kind::PwmDuty) << 3;
        QTest::newRow("pwm 3 frequency") << int(BridgeCommand::Kind::PwmFrequency) << 3;
    }

    void refusesChannelsItLacks()
    {
        QFETCH(int, kind);
        QFETCH(int, channel);
        bringOnline();
        QString error;
        QVERIFY(!m_link->execute(command(BridgeCommand::Kind(kind), channel, 1), &error));
        // The error has to name the channel, and the refusal must come before anything is sent.
        QVERIFY(error.contains(QString::number(channel)));
        QVERIFY(tcp().Sent.isEmpty());
    }

    // The reply after a command is its answer: the state asked for confirms it.
    void commandOutcomes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("outcome");
        const int confirmed = int(DeviceLink::CommandOutcome::Confirmed);
        const int refused = int(DeviceLink::CommandOutcome::Refused);
        const int none = int(DeviceLink::CommandOutcome::NoAnswer);
        const int sw = int(BridgeCommand::Kind::SwitchOutput);
        const int duty = int(BridgeCommand::Kind::PwmDuty);
        const int freq = int(BridgeCommand::Kind::PwmFrequency);
        // The reply repeats the code, the channel and the new state. Confirmation needs all of
        // them to match the command; another output or the opposite state counts as refused.
        QTest::newRow("switched") << sw << 3 << 0 << true << QByteArray::fromHex("820301") << confirmed;
        QTest::newRow("other output") << sw << 3 << 0 << true << QByteArray::fromHex("820201") << refused;
        QTest::newRow("other state") << sw << 3 << 0 << true << QByteArray::fromHex("810300") << refused;
        QTest::newRow("failed") << sw << 3 << 0 << true << QByteArray::fromHex("0000") << refused;
        QTest::newRow("busy") << sw << 3 << 0 << true << QByteArray::fromHex("7f7f") << refused;
        QTest::newRow("duty") << duty << 1 << 40 << false << QByteArray::fromHex("a20128") << confirmed;
        // Hex 28 is the 40 asked for and 27 is 39, so a value off by one is already a refusal.
        QTest::newRow("other duty") << duty << 1 << 40 << false << QByteArray::fromHex("a20127") << refused;
        QTest::newRow("frequency") << freq << 2 << 14000 << false << QByteArray::fromHex("b20236b0") << confirmed;
        // An empty reply stands for silence: the test then lets the request time out.
        QTest::newRow("time-out") << sw << 1 << 0 << false << QByteArray() << none;
    }

    void commandOutcomes()
    {
        QFETCH(int, kind);
        QFETCH(int, channel);
        QFETCH(int, value);
        QFETCH(bool, on);
        QFETCH(QByteArray, reply);
        QFETCH(int, outcome);
        bringOnline();
        QSignalSpy finished(m_link.get(), &DeviceLink::commandFinished);
        quint64 ticket = 0;
        // The ticket is what ties a later commandFinished to this call. It must not be 0, and the
        // signal must not come before execute() returns.
        QVERIFY(m_link->execute(command(BridgeCommand::Kind(kind), channel, value, on), nullptr, &ticket));
        QVERIFY(ticket != 0);
        QVERIFY(finished.isEmpty());
        if (reply.isEmpty())
            m_link->session().replyTimedOut();
        else
            tcp().Arrive(reply);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toULongLong(), ticket);
        QCOMPARE(int(finished.at(0).at(1).value<DeviceLink::CommandOutcome>()), outcome);
        // The reads after it are no commands: nothing more is reported.
        tcp().Arrive(QByteArray::fromHex("8a02"));
        // The follow-up reads use the same wire, so their replies must not be taken for a second
        // answer to the command.
        QCOMPARE(finished.size(), 1);
    }

    // Commands on the wire and in the queue end unanswered with the link.
    void lostLinkEndsCommands()
    {
        // The first command is on the wire and the second still queued when the link closes. Both
        // must be reported, in the order they were given, or a caller would wait for an outcome
        // that never comes.
        bringOnline();
        QSignalSpy finished(m_link.get(), &DeviceLink::commandFinished);
        quint64 first = 0;
        quint64 second = 0;
        QVERIFY(m_link->execute(command(BridgeCommand::Kind::SwitchOutput, 1, 0, true), nullptr, &first));
        QVERIFY(m_link->execute(command(BridgeCommand::Kind::PwmDuty, 2, 50), nullptr, &second));
        QVERIFY(first != second);
        tcp().close();
        QCOMPARE(finished.size(), 2);
        QCOMPARE(finished.at(0).at(0).toULongLong(), first);
        QCOMPARE(finished.at(1).at(0).toULongLong(), second);
        for (const QList<QVariant> &f : std::as_const(finished))
            QCOMPARE(f.at(1).value<DeviceLink::CommandOutcome>(), DeviceLink::CommandOutcome::NoAnswer);
    }

    void refusesWhileOffline()
    {
        // Started but not yet accepted, so the link is still offline.
        m_link->start(QStringLiteral("10.66.0.11"), 8899);
        QString error;
        QVERIFY(!m_link->execute(command(BridgeCommand::Kind::SwitchOutput, 1, 0, true), &error));
        QVERIFY(error.contains(QLatin1String("offline")));
        tcp().AcceptConnection();
        // The refused command was not kept for later: once connected, the link sends only the
        // request that opens the read sequence.
        QCOMPARE(tcp().Sent, QList<QByteArray>{QByteArray::fromHex("7e")});
    }

    void retriesWithGrowingPauses()
    {
        QSignalSpy events(m_link.get(), &DeviceLink::event);
        m_link->start(QStringLiteral("10.66.0.11"), 8899);
        // Each pause doubles the last, up to a limit: 32000 would become 64000 and is held at
        // 60000.
        const QList<int> pauses{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
        for (int expected : pauses) {
            tcp().Refuse();
            QVERIFY(m_link->retryPending());
            QCOMPARE(events.constLast().at(0).toString().contains(QString::number(expected / 1000) + QLatin1String(" s")), true);
            const int opens = tcp().Opens;
            // Stands in for the end of the pause, and must open the socket exactly once.
            m_link->retry();
            QCOMPARE(tcp().Opens, opens + 1);
        }
        // Online again: the next loss starts over at one second.
        tcp().AcceptConnection();
        tcp().Arrive(QByteArray::fromHex("fe040402"));
        tcp().Arrive(QByteArray::fromHex("8a02"));
        tcp().Arrive(QByteArray::fromHex("9401"));
        tcp().Arrive(QByteArray::fromHex("a4" "0a01f4" "1403e8"));
        QVERIFY(m_link->isOnline());
        QCOMPARE(m_link->retryDelayMs(), 1000);
        QSignalSpy online(m_link.get(), &DeviceLink::onlineChanged);
        tcp().close();
        QCOMPARE(online.size(), 1);
        QCOMPARE(online.at(0).at(0).toBool(), false);
        QVERIFY(m_link->retryPending());
        // retryDelayMs() is the pause for the next failure. This loss used the 1000 seen above, so
        // the value has already doubled.
        QCOMPARE(m_link->retryDelayMs(), 2000);
    }

    // The loop stops one short of the limit, and the link must survive each of those time-outs.
    // The one after it reaches MaxTimeouts and takes the link down, with a retry scheduled.
    void unansweredRequestsEndTheLink()
    {
        bringOnline();
        for (int i = 1; i < DeviceLink::MaxTimeouts; ++i) {
            m_link->poll();
            m_link->session().replyTimedOut();
            QVERIFY(m_link->isOnline());
        }
        m_link->poll();
        m_link->session().replyTimedOut();
        QVERIFY(!m_link->isOnline());
        QVERIFY(m_link->retryPending());
    }

    // A try that gets no answer must close its socket as well as schedule the next one, or the
    // retry would meet a connection still being opened.
    void connectTimeoutEndsTheTry()
    {
        m_link->start(QStringLiteral("10.66.0.11"), 8899);
        m_link->connectTimedOut();
        QVERIFY(!tcp().isActive());
        QVERIFY(m_link->retryPending());
    }

    void stopEndsRetries()
    {
        m_link->start(QStringLiteral("10.66.0.11"), 8899);
        tcp().Refuse();
        QVERIFY(m_link->retryPending());
        m_link->stop();
        QVERIFY(!m_link->retryPending());
        const int opens = tcp().Opens;
        // A retry that arrives after stop() must do nothing; the number of opens shows that the
        // socket was left alone.
        m_link->retry();
        QCOMPARE(tcp().Opens, opens);
    }
};

// Needs QCoreApplication but no display.
QTEST_GUILESS_MAIN(TestDeviceLink)
#include "tst_devicelink.moc"
