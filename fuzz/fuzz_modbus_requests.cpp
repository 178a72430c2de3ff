// Modbus requests from tarvexd's clients: ModbusRequestHandler over a device
// link on the answering fake socket (unit 1), a unit whose device is not
// found yet (unit 2) and units no device has.
//
// Input: three bytes for the device's counts (within what configuration
// accepts); then pieces: with the top bit clear, a request of that many PDU
// bytes (< 128) after a unit byte, handed on with an MBAP header; with it
// set, an event: the event loop runs (the device answers), the device falls
// silent or answers again, its reply times out, or the link is lost and comes
// back.
// Properties: no crash, leak or undefined behaviour; every request is answered
// once, and all of them once the link is finally lost; only the codes of the
// map's exceptions are answered; a request refused with 01, 02, 03 or 0A, and
// any read, sends no frame to the device; a reply's tables have the device's
// counts (a unit without a link: counts 0, offline).

#include "FuzzSupport.h"

#include "AnsweringClientSocket.h"

#include "DeviceLink.h"
#include "ModbusRequestHandler.h"

#include <QHash>

#include <memory>

namespace {

FUZZ_CHECK_CODE bool knownException(int code)
{
    switch (code) {
    case ModbusAnswer::None:
    case ModbusAnswer::IllegalFunction:
    case ModbusAnswer::IllegalAddress:
    case ModbusAnswer::IllegalValue:
    case ModbusAnswer::DeviceFailure:
    case ModbusAnswer::DeviceBusy:
    case ModbusAnswer::NoPath:
    case ModbusAnswer::NoResponse:
        return true;
    default:
        return false;
    }
}

FUZZ_CHECK_CODE bool sendsNothing(int code)
{
    return code == ModbusAnswer::IllegalFunction || code == ModbusAnswer::IllegalAddress
           || code == ModbusAnswer::IllegalValue || code == ModbusAnswer::NoPath;
}

void settle()
{
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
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
    const int outputs = in.byte() % (IoSession::MaxInOut + 1);
    const int inputs = in.byte() % (IoSession::MaxInOut - outputs + 1);
    const int pwms = in.byte() % (IoSession::MaxPwm + 1);
    auto socket = std::make_unique<AnsweringClientSocket>(outputs, inputs, pwms);
    AnsweringClientSocket *device = socket.get();
    DeviceLink link(std::move(socket), 1000);
    const auto connectDevice = [&] {
        link.start(QStringLiteral("10.66.0.11"), 8899);
        device->AcceptConnection();
        settle();
    };
    connectDevice();
    Require(link.isOnline(), "the answering device comes online");

    ModbusRequestHandler handler([&](int unit) { return unit == 1 ? &link : nullptr; },
                                 [](int unit) { return unit == 1 || unit == 2; });
    // The unit of each request asked.
    QHash<quint64, int> asked;
    QHash<quint64, int> answers;
    QObject::connect(&handler, &ModbusRequestHandler::answered, [&](quint64 id, const ModbusAnswer &a) {
        Require(asked.contains(id), "only requests asked are answered");
        Require(!answers.contains(id), "a request is answered once", QString::number(id));
        Require(knownException(a.exception), "only the map's exceptions", QString::number(a.exception, 16));
        answers.insert(id, a.exception);
        if (a.exception == ModbusAnswer::None && asked.value(id) != 1) {
            Require(a.coils.isEmpty() && a.discreteInputs.isEmpty() && a.holdingRegisters.isEmpty()
                        && a.inputRegisters == QList<quint16>(ModbusRequestHandler::InputRegisterCount, 0),
                    "a unit without a link shows counts 0 and offline");
        } else if (a.exception == ModbusAnswer::None) {
            const IoSession &s = link.session();
            Require(a.coils.size() == s.outputCount() && a.discreteInputs.size() == s.inputCount()
                        && a.holdingRegisters.size() == ModbusRequestHandler::FrequencyBase + s.pwmCount()
                        && a.inputRegisters.size() == ModbusRequestHandler::InputRegisterCount,
                    "a reply's tables have the device's counts");
        }
    });

    while (!in.atEnd()) {
        const int op = in.byte();
        if (op < 0x80) {
            const int unit = in.byte() % 4;
            const QByteArray pdu = in.take(size_t(op));
            QByteArray request = QByteArray::fromHex("00010000");
            request.append(char((pdu.size() + 1) >> 8)).append(char((pdu.size() + 1) & 0xFF)).append(char(unit));
            request += pdu;
            const quint64 id = handler.nextRequestId();
            asked.insert(id, unit);
            const qsizetype sentBefore = device->Sent.size();
            const int function = pdu.isEmpty() ? -1 : quint8(pdu.at(0));
            handler.handle(id, request, 7);
            const bool read = function >= 1 && function <= 4;
            if (answers.contains(id) && (sendsNothing(answers.value(id)) || read))
                Require(device->Sent.size() == sentBefore, "a refused request or a read sends no frame",
                        QString::fromLatin1(pdu.toHex()));
            continue;
        }
        switch ((op - 0x80) % 6) {
        case 0: settle(); break;
        case 1: device->Answering = false; break;
        case 2:
            device->Answering = true;
            settle();
            break;
        case 3: link.session().replyTimedOut(); break;
        case 4: link.poll(); break;
        case 5:
            device->close();
            device->Answering = true;
            connectDevice();
            break;
        }
    }
    device->close();
    settle();
    Require(handler.pendingWrites() == 0, "a lost link leaves no write waiting");
    Require(answers.size() == asked.size(), "every request is answered",
            QStringLiteral("%1 of %2").arg(answers.size()).arg(asked.size()));
    link.stop();
    return 0;
}
