/*
 * Checks Modbus requests and answers them through the answered signal, matched by id. Reads are
 * served at once from the states the device link's session holds. Writes become bridge commands
 * queued on the link, and their answer waits until each command has reported back or one timer for
 * the whole write runs out. handle() checks form, unit, quantity, link and address in that order
 * and queues nothing until every value has passed. m_writes holds the writes still open, m_watched
 * the links already connected to.
 */
#include "ModbusRequestHandler.h"

namespace {

enum Function : quint8 {
    ReadCoils = 0x01,
    ReadDiscreteInputs = 0x02,
    ReadHoldingRegisters = 0x03,
    ReadInputRegisters = 0x04,
    WriteSingleCoil = 0x05,
    WriteSingleRegister = 0x06,
    WriteMultipleCoils = 0x0F,
    WriteMultipleRegisters = 0x10,
};

// The quantities the application protocol allows per function.
constexpr int MaxReadBits = 2000;
// Reads allow two registers more than writes, whose request also carries address, quantity and
// byte count.
constexpr int MaxReadRegisters = 125;
constexpr int MaxWriteBits = 1968;
constexpr int MaxWriteRegisters = 123;
constexpr int MaxDuty = 100;

// Without the cast a byte such as 0xFF would come out negative where char is signed.
int u8(const QByteArray &b, int at)
{
    return quint8(b.at(at));
}

// High byte first, as Modbus sends it: 0xFF then 0x00 gives 0xFF00.
int u16(const QByteArray &b, int at)
{
    return (u8(b, at) << 8) | u8(b, at + 1);
}

// An empty range is outside, and so is every range of a table of size 0. With size 8, address 6
// and count 2 fit (6 + 2 = 8), address 7 and count 2 do not.
bool within(int address, int count, int size)
{
    return address >= 0 && count >= 1 && address + count <= size;
}

// A register range lies in the duty block or in the frequency block, never across.
enum class Block { None, Duty, Frequency };
// With 4 channels, address 2 and count 2 lie in the duty block, while address 3 and count 2 would
// end at 5, past it. The frequency block is tested the same way after taking off its base.
Block registerBlock(int address, int count, int pwms)
{
    if (within(address, count, pwms))
        return Block::Duty;
    if (address >= ModbusRequestHandler::FrequencyBase
        && within(address - ModbusRequestHandler::FrequencyBase, count, pwms))
        return Block::Frequency;
    return Block::None;
}

// Expects a real block, since anything but Duty becomes a frequency command. The channel counts
// from 1.
BridgeCommand pwmCommand(Block block, int channel, int value)
{
    BridgeCommand c;
    c.kind = block == Block::Duty ? BridgeCommand::Kind::PwmDuty : BridgeCommand::Kind::PwmFrequency;
    c.channel = channel;
    c.value = value;
    return c;
}

BridgeCommand switchCommand(int channel, bool on)
{
    BridgeCommand c;
    c.kind = BridgeCommand::Kind::SwitchOutput;
    c.channel = channel;
    c.on = on;
    return c;
}

BridgeCommand allCommand(bool on)
{
    BridgeCommand c;
    c.kind = BridgeCommand::Kind::AllOutputs;
    c.all = on ? BridgeCommand::All::On : BridgeCommand::All::Off;
    return c;
}

// The fewest device requests that give outputs first.. their states: one
// switch each, or, when every output is written, all on or all off first
// and then the outputs that differ. The mirror is not trusted to skip any.
QList<BridgeCommand> coilCommands(int first, const QList<bool> &states, int outputs)
{
    QList<BridgeCommand> each;
    for (int i = 0; i < states.size(); ++i)
        each.append(switchCommand(first + i + 1, states.at(i)));
    // A grouped command would touch outputs the request does not name, so a partial range stays
    // with single switches.
    if (first != 0 || states.size() != outputs)
        return each;
    const int ons = int(states.count(true));
    // The base is the state of at least half the outputs, a tie going to on, so at most half need
    // a switch afterwards. With 6 of 8 on, that is all on plus 2 switches, 3 commands instead of
    // 8.
    const bool base = ons * 2 >= int(states.size());
    QList<BridgeCommand> grouped{allCommand(base)};
    for (int i = 0; i < states.size(); ++i) {
        if (states.at(i) != base)
            grouped.append(switchCommand(i + 1, states.at(i)));
    }
    // Equal length keeps the single switches: 2 outputs with one on would take 2 commands either
    // way.
    return grouped.size() < each.size() ? grouped : each;
}

} // namespace

ModbusRequestHandler::ModbusRequestHandler(LinkLookup linkForUnit, UnitCheck isUnit, int writeTimeoutMs, QObject *parent)
    : QObject(parent), m_linkForUnit(std::move(linkForUnit)), m_isUnit(std::move(isUnit)), m_writeTimeoutMs(writeTimeoutMs)
{
}

ModbusRequestHandler::~ModbusRequestHandler() = default;

// A null link gives zeroed input registers and leaves the other tables empty, which is enough
// because only input register reads are answered without a link.
ModbusAnswer ModbusRequestHandler::tables(const DeviceLink *link)
{
    ModbusAnswer a;
    if (!link) {
        a.inputRegisters = QList<quint16>(InputRegisterCount, 0);
        return a;
    }
    const IoSession &s = link->session();
    for (int i = 0; i < s.outputCount(); ++i)
        a.coils.append(s.output(i));
    for (int i = 0; i < s.inputCount(); ++i)
        a.discreteInputs.append(s.input(i));
    // Sized to reach the last frequency register; the registers between the two blocks stay 0.
    a.holdingRegisters = QList<quint16>(FrequencyBase + s.pwmCount(), 0);
    for (int i = 0; i < s.pwmCount(); ++i) {
        a.holdingRegisters[i] = quint16(s.pwm(i).duty);
        a.holdingRegisters[FrequencyBase + i] = quint16(s.pwm(i).frequency);
    }
    // Order is part of the register map: outputs, inputs, PWM channels, then 1 for online or 0.
    a.inputRegisters = {quint16(s.outputCount()), quint16(s.inputCount()), quint16(s.pwmCount()),
                        quint16(link->isOnline() ? 1 : 0)};
    return a;
}

// The tables are read at the moment of answering, and only without an exception; otherwise the
// link is not touched.
void ModbusRequestHandler::answer(quint64 id, ModbusAnswer::Exception exception, const DeviceLink *link)
{
    ModbusAnswer a = exception == ModbusAnswer::None ? tables(link) : ModbusAnswer{};
    a.exception = exception;
    emit answered(id, a);
}

void ModbusRequestHandler::handle(quint64 id, const QByteArray &request, int headerLength)
{
    const int h = headerLength;
    const int size = int(request.size());
    // The unit is the last header byte and the function the first after it, so both must exist
    // before they are read.
    if (h < 1 || size <= h)
        return answer(id, ModbusAnswer::IllegalValue);
    const int unit = u8(request, h - 1);
    const int function = u8(request, h);
    if (!m_isUnit(unit))
        return answer(id, ModbusAnswer::NoPath);
    switch (function) {
    case ReadCoils:
    case ReadDiscreteInputs:
    case ReadHoldingRegisters:
    case ReadInputRegisters:
    case WriteSingleCoil:
    case WriteSingleRegister:
        // Function, address and one more word make 5 bytes: with a 7-byte header the request is
        // exactly 12.
        if (size != h + 5)
            return answer(id, ModbusAnswer::IllegalValue);
        break;
    case WriteMultipleCoils:
    case WriteMultipleRegisters:
        // The first test makes sure the byte count is there before the second reads it. With a
        // 7-byte header and 2 data bytes the size must be 7 + 6 + 2 = 15.
        if (size < h + 6 || size != h + 6 + u8(request, h + 5))
            return answer(id, ModbusAnswer::IllegalValue);
        break;
    default:
        return answer(id, ModbusAnswer::IllegalFunction);
    }
    const int address = u16(request, h + 1);
    // A quantity for reads and multiple writes, the value itself for single writes.
    const int second = u16(request, h + 3);
    DeviceLink *link = m_linkForUnit(unit);

    // The counts a unit shows even while its device is away.
    if (function == ReadInputRegisters) {
        if (second < 1 || second > MaxReadRegisters)
            return answer(id, ModbusAnswer::IllegalValue);
        if (!within(address, second, InputRegisterCount))
            return answer(id, ModbusAnswer::IllegalAddress);
        return answer(id, ModbusAnswer::None, link);
    }
    // Quantities are checked before anything is known of the device.
    const int maxCount = function == ReadCoils || function == ReadDiscreteInputs ? MaxReadBits
                         : function == ReadHoldingRegisters                      ? MaxReadRegisters
                         : function == WriteMultipleCoils                        ? MaxWriteBits
                         : function == WriteMultipleRegisters                    ? MaxWriteRegisters
                                                                                 : 0;
    // Single writes have a maxCount of 0 and skip this, as their second word is no quantity.
    if (maxCount > 0 && (second < 1 || second > maxCount))
        return answer(id, ModbusAnswer::IllegalValue);
    // Coils are packed eight to a byte and rounded up: 10 coils need (10 + 7) / 8 = 2 bytes.
    if (function == WriteMultipleCoils && u8(request, h + 5) != (second + 7) / 8)
        return answer(id, ModbusAnswer::IllegalValue);
    if (function == WriteMultipleRegisters && u8(request, h + 5) != 2 * second)
        return answer(id, ModbusAnswer::IllegalValue);
    // Must precede the address checks, which need the counts the session knows once the link is
    // online.
    if (!link || !link->isOnline())
        return answer(id, ModbusAnswer::NoResponse);

    const IoSession &s = link->session();
    switch (function) {
    case ReadCoils:
        // The link given here is used only if the range fits; an exception leaves the tables
        // empty.
        return answer(id, within(address, second, s.outputCount()) ? ModbusAnswer::None : ModbusAnswer::IllegalAddress, link);
    case ReadDiscreteInputs:
        return answer(id, within(address, second, s.inputCount()) ? ModbusAnswer::None : ModbusAnswer::IllegalAddress, link);
    case ReadHoldingRegisters:
        return answer(id, registerBlock(address, second, s.pwmCount()) != Block::None ? ModbusAnswer::None
                                                                                      : ModbusAnswer::IllegalAddress,
                      link);
    case WriteSingleCoil:
        if (!within(address, 1, s.outputCount()))
            return answer(id, ModbusAnswer::IllegalAddress);
        // A single coil write has just these two values, for on and off.
        if (second != 0xFF00 && second != 0x0000)
            return answer(id, ModbusAnswer::IllegalValue);
        break;
    case WriteMultipleCoils:
        if (!within(address, second, s.outputCount()))
            return answer(id, ModbusAnswer::IllegalAddress);
        break;
    case WriteSingleRegister:
    case WriteMultipleRegisters:
        if (registerBlock(address, function == WriteSingleRegister ? 1 : second, s.pwmCount()) == Block::None)
            return answer(id, ModbusAnswer::IllegalAddress);
        break;
    }

    QList<BridgeCommand> commands;
    if (function == WriteSingleCoil) {
        commands.append(switchCommand(address + 1, second == 0xFF00));
    } else if (function == WriteMultipleCoils) {
        QList<bool> states;
        // The lowest bit of the first byte is the first coil. For i = 9 the state is bit 1 of the
        // second data byte.
        for (int i = 0; i < second; ++i)
            states.append((u8(request, h + 6 + i / 8) >> (i % 8)) & 1);
        commands = coilCommands(address, states, s.outputCount());
    } else {
        const int count = function == WriteSingleRegister ? 1 : second;
        const Block block = registerBlock(address, count, s.pwmCount());
        // Registers count from 0 and channels from 1, so duty address 0 is channel 1, as is
        // FrequencyBase for the frequency.
        const int firstChannel = (block == Block::Duty ? address : address - FrequencyBase) + 1;
        for (int i = 0; i < count; ++i) {
            const int value = function == WriteSingleRegister ? second : u16(request, h + 6 + 2 * i);
            // Duty may be 0 to 100, a frequency anything but 0. Returning here drops the commands
            // collected so far, so one bad value means nothing is written.
            if (block == Block::Duty ? value > MaxDuty : value < 1)
                return answer(id, ModbusAnswer::IllegalValue);
            commands.append(pwmCommand(block, firstChannel + i, value));
        }
    }
    // None means the write is under way and finishWrite() will answer; answering here as well
    // would give the client two replies.
    const ModbusAnswer::Exception refused = handleWrite(id, link, commands);
    if (refused != ModbusAnswer::None)
        answer(id, refused);
}

ModbusAnswer::Exception ModbusRequestHandler::handleWrite(quint64 id, DeviceLink *link, const QList<BridgeCommand> &commands)
{
    // Each link is connected once, however many writes it gets. Its entry goes when it is
    // destroyed, so that a new link at the same address is connected afresh.
    if (!m_watched.contains(link)) {
        m_watched.insert(link);
        connect(link, &DeviceLink::commandFinished, this,
                [this, link](quint64 ticket, DeviceLink::CommandOutcome outcome) { onCommandFinished(link, ticket, outcome); });
        connect(link, &QObject::destroyed, this, [this, link] { m_watched.remove(link); });
    }
    // Each command may bring the two reads after it.
    if (link->queuedRequests() + commands.size() + 2 > DeviceLink::MaxQueued)
        return ModbusAnswer::DeviceBusy;
    auto write = std::make_shared<Write>();
    write->id = id;
    write->link = link;
    m_writes.insert(id, write);
    for (const BridgeCommand &c : commands) {
        quint64 ticket = 0;
        if (!link->execute(c, nullptr, &ticket)) {
            // Offline or full: what was queued goes on, unanswered here.
            m_writes.remove(id);
            return ModbusAnswer::DeviceBusy;
        }
        write->tickets.insert(ticket);
    }
    // One timer covers all commands of the write. When it fires the client gets NoResponse, but
    // commands already queued are not withdrawn; their later results find no write and are
    // ignored.
    write->timer = new QTimer(this);
    write->timer->setSingleShot(true);
    connect(write->timer, &QTimer::timeout, this, [this, id] { finishWrite(id, ModbusAnswer::NoResponse); });
    write->timer->start(m_writeTimeoutMs);
    return ModbusAnswer::None;
}

void ModbusRequestHandler::onCommandFinished(DeviceLink *link, quint64 ticket, DeviceLink::CommandOutcome outcome)
{
    for (const std::shared_ptr<Write> &w : std::as_const(m_writes)) {
        // Each link numbers its own tickets, so two links may use the same number and the link has
        // to match too.
        if (w->link != link || !w->tickets.remove(ticket))
            continue;
        // The worst outcome is kept: a missing answer replaces a refusal, but a refusal does not
        // replace a missing answer.
        if (outcome == DeviceLink::CommandOutcome::Refused && w->failure == ModbusAnswer::None)
            w->failure = ModbusAnswer::DeviceFailure;
        else if (outcome == DeviceLink::CommandOutcome::NoAnswer)
            w->failure = ModbusAnswer::NoResponse;
        // A failure does not end the write early; the reply waits for the remaining commands.
        if (w->tickets.isEmpty())
            finishWrite(w->id, w->failure);
        // A ticket belongs to one write, and finishWrite() has possibly changed the container, so
        // the loop must not go on.
        return;
    }
}

void ModbusRequestHandler::finishWrite(quint64 id, ModbusAnswer::Exception exception)
{
    // Taking the entry out first ensures a single answer, whether the timer or the last command
    // comes first.
    const std::shared_ptr<Write> w = m_writes.take(id);
    if (!w)
        return;
    if (w->timer) {
        w->timer->stop();
        // Deleted later, because this may run inside the timer's own timeout signal.
        w->timer->deleteLater();
    }
    answer(id, exception, w->link);
}
