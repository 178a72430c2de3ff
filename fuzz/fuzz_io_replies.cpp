// Replies of a controller on the I/O link: IoSession over the fake client
// socket, connected (the counts request has gone out).
//
// Input: a mode byte for the counts the session starts from
//   0 none, 1 assumed (three bytes, within what configuration accepts),
//   2 a valid counts reply (three bytes, the same limits);
// then pieces: a length byte n and n bytes that arrive as one read (n < 128),
// or, with the top bit set, an action of the window (its arguments follow).
// Properties: no crash, leak or undefined behaviour; the counts stay within
// what configuration accepts (inputs + outputs <= 24, PWM <= 2); a counts
// report tells the counts now held; every change signal names a channel the
// session has; the accessors answer off/zero outside the channels.

#include "FuzzSupport.h"

#include "FakeSockets.h"

#include "IoSession.h"
#include "protocol/ioframes.h"

#include <memory>

namespace {

constexpr int MaxInOut = IoSession::MaxInOut;
constexpr int MaxPwm = IoSession::MaxPwm;

struct Counts
{
    int outputs = 0;
    int inputs = 0;
    int pwms = 0;
};

// Three bytes as counts that configuration accepts.
Counts acceptedCounts(FuzzInput &in)
{
    Counts c;
    c.outputs = in.byte() % (MaxInOut + 1);
    c.inputs = in.byte() % (MaxInOut - c.outputs + 1);
    c.pwms = in.byte() % (MaxPwm + 1);
    return c;
}

void checkState(const IoSession &io)
{
    Require(io.outputCount() >= 0 && io.inputCount() >= 0 && io.pwmCount() >= 0, "counts are not negative");
    Require(io.outputCount() + io.inputCount() <= MaxInOut, "inputs + outputs stay within 24",
            QStringLiteral("%1 outputs, %2 inputs").arg(io.outputCount()).arg(io.inputCount()));
    Require(io.pwmCount() <= MaxPwm, "PWM channels stay within 2", QString::number(io.pwmCount()));
    for (int i = -2; i < io.outputCount() + 2; ++i)
        Require((i >= 0 && i < io.outputCount()) || !io.output(i), "an output beyond the panels is off");
    for (int i = -2; i < io.inputCount() + 2; ++i)
        Require((i >= 0 && i < io.inputCount()) || !io.input(i), "an input beyond the panels is off");
    for (int i = -2; i < io.pwmCount() + 2; ++i) {
        const IoSession::PwmChannel p = io.pwm(i);
        if (i < 0 || i >= io.pwmCount())
            Require(p.duty == 0 && p.frequency == 0, "a PWM channel beyond the panels is zero");
        else
            Require(p.frequency >= 0 && p.frequency <= 65535 && p.duty >= 0 && p.duty <= 255,
                    "a PWM channel holds wire values");
    }
}

void act(IoSession &io, quint8 code, FuzzInput &in)
{
    switch (code & 7) {
    case 0: io.toggleOutput(int(in.byte()) - 2); break;
    case 1: io.switchAllOutputs(IoSession::AllOutputs(in.byte() % 3)); break;
    case 2: {
        const int index = int(in.byte()) - 2;
        io.setPwmDuty(index, in.byte());
        break;
    }
    case 3: {
        const int index = int(in.byte()) - 2;
        io.setPwmFrequency(index, int(qint16(in.word())) * 3);
        break;
    }
    case 4: {
        const int inputs = int(qint8(in.byte()));
        const int outputs = int(qint8(in.byte()));
        io.configure(inputs, outputs, int(qint8(in.byte())));
        break;
    }
    case 5: io.replyTimedOut(); break;
    case 6: {
        const Counts c = acceptedCounts(in);
        io.assumeCounts(c.outputs, c.inputs, c.pwms);
        break;
    }
    default: break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    EnsureCoreApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    auto socket = std::make_unique<FakeClientSocket>();
    FakeClientSocket *tcp = socket.get();
    IoSession io(std::move(socket));

    // The counts before each read: a refused counts reply leaves them.
    Counts held;
    QObject::connect(&io, &IoSession::report, [&](const IoSession::Report &r) {
        if (r.kind == IoSession::Report::CountsRefused) {
            Require(r.value < 0 || r.value2 < 0 || r.channel < 0 || r.value + r.value2 > MaxInOut || r.channel > MaxPwm,
                    "only counts beyond the limits are refused");
            Require(io.outputCount() == held.outputs && io.inputCount() == held.inputs && io.pwmCount() == held.pwms,
                    "refused counts leave the counts held");
        }
        if (r.kind == IoSession::Report::Counts)
            Require(r.value == io.inputCount() && r.value2 == io.outputCount(),
                    "a counts report tells the counts held");
        if (r.kind == IoSession::Report::OutputSwitched)
            Require(r.channel >= 1 && r.channel <= io.outputCount(), "a switched output exists");
        if (r.kind == IoSession::Report::PwmDuty || r.kind == IoSession::Report::PwmFrequency)
            Require(r.channel >= 1 && r.channel <= io.pwmCount(), "a PWM report names a channel held");
    });
    QObject::connect(&io, &IoSession::outputChanged, [&](int index, bool) {
        Require(index >= 0 && index < io.outputCount(), "a changed output exists", QString::number(index));
    });
    QObject::connect(&io, &IoSession::pwmDutyChanged, [&](int index, int) {
        Require(index >= 0 && index < io.pwmCount(), "a changed duty's channel exists", QString::number(index));
    });
    QObject::connect(&io, &IoSession::pwmFrequencyChanged, [&](int index, int) {
        Require(index >= 0 && index < io.pwmCount(), "a changed frequency's channel exists",
                QString::number(index));
    });

    io.open(QStringLiteral("10.66.0.11"), DefaultGPIOPort);
    tcp->AcceptConnection();
    Require(io.isConnected() && io.readSequenceRunning(), "the read sequence runs once connected");

    switch (in.byte() % 3) {
    case 1: {
        const Counts c = acceptedCounts(in);
        io.assumeCounts(c.outputs, c.inputs, c.pwms);
        Require(io.outputCount() == c.outputs && io.inputCount() == c.inputs && io.pwmCount() == c.pwms,
                "assumed counts are held");
        break;
    }
    case 2: {
        const Counts c = acceptedCounts(in);
        QByteArray reply;
        reply.append(char(0xFE)).append(char(c.outputs)).append(char(c.inputs)).append(char(c.pwms));
        tcp->Arrive(reply);
        Require(io.outputCount() == c.outputs && io.inputCount() == c.inputs && io.pwmCount() == c.pwms,
                "a valid counts reply is taken");
        break;
    }
    default:
        break;
    }
    checkState(io);

    while (!in.atEnd()) {
        const quint8 head = in.byte();
        held = Counts{io.outputCount(), io.inputCount(), io.pwmCount()};
        if (head & 0x80)
            act(io, head, in);
        else
            tcp->Arrive(in.take(head));
        checkState(io);
    }
    io.close();
    checkState(io);
    return 0;
}
