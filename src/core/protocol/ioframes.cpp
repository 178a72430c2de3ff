/*
 * Builds the I/O request frames and decodes the replies, and packs and unpacks the channel bit
 * sets. Requests take panel indexes from 0 and add 1 for the wire, whereas decodeIotReply leaves
 * the channel as received, so its caller has to subtract 1. Most reply codes are the request code
 * with bit 7 set, for example 0x22 and 0xA2. The functions share no state.
 */
#include "ioframes.h"

namespace {

// Values beyond one byte wrap: 256 becomes 0.
char low8(int v)
{
    return char(quint8(v & 0xFF));
}

quint8 at(QByteArrayView d, qsizetype i)
{
    return quint8(d.at(i));
}

} // namespace

QByteArray iotFrame(IoRequestCode code)
{
    return QByteArray(1, char(code));
}

QByteArray iotOutputFrame(int panelIndex, bool switchOn)
{
    QByteArray f;
    f.append(char(switchOn ? IOTReqOutputOn : IOTReqOutputOff));
    f.append(low8(panelIndex + 1));
    return f;
}

QByteArray iotPwmDutyFrame(int panelIndex, int duty)
{
    QByteArray f;
    f.append(char(IOTReqPWMDuty));
    f.append(low8(panelIndex + 1));
    f.append(low8(duty));
    return f;
}

QByteArray iotPwmFrequencyFrame(int panelIndex, int frequency)
{
    QByteArray f;
    f.append(char(IOTReqPWMFreq));
    f.append(low8(panelIndex + 1));
    // High byte first: 1000 is sent as 0x03 0xE8, since 3 * 256 + 232 = 1000.
    f.append(low8(frequency / 256));
    f.append(low8(frequency % 256));
    return f;
}

QByteArray iotConfigFrame(int outputs, int inputs, int pwms)
{
    QByteArray f;
    f.append(char(IOTReqConfig));
    f.append(low8(outputs));
    f.append(low8(inputs));
    f.append(low8(pwms));
    return f;
}

// The reply starts as Ignored, and a case sets the kind only when its own length and value tests
// pass.
IoReply decodeIotReply(QByteArrayView d)
{
    IoReply r;
    const qsizetype n = d.size();
    if (n == 0)
        return r;
    switch (at(d, 0)) {
    case 0x00:
        if (n == 2 && at(d, 1) == 0x00)
            r.kind = IoReply::Failed;
        break;
    case 0x7F:
        if (n == 2 && at(d, 1) == 0x7F)
            r.kind = IoReply::Busy;
        break;
    case 0x81:
    case 0x82:
        if (n == 3) {
            r.kind = at(d, 0) == 0x81 ? IoReply::OutputOff : IoReply::OutputOn;
            r.channel = at(d, 1);
        }
        break;
    case 0x84:
        if (n == 2 && at(d, 1) == 0x00)
            r.kind = IoReply::AllOff;
        break;
    case 0x85:
        if (n == 2 && at(d, 1) == 0x01)
            r.kind = IoReply::AllOn;
        break;
    case 0x86:
    case 0x8A:
    case 0x94:
        r.kind = at(d, 0) == 0x86 ? IoReply::Inverted
               : at(d, 0) == 0x8A ? IoReply::OutputStates
                                  : IoReply::InputStates;
        // Copies the bytes, so the reply does not depend on the receive buffer. A reply with no
        // bytes after the code gives an empty set.
        r.bits = d.sliced(1).toByteArray();
        break;
    case 0xA2:
    case 0xA3:
        if (n >= 3) {
            r.kind = IoReply::PWMDuty;
            r.channel = at(d, 1);
            r.duty = at(d, 2);
        }
        break;
    case 0xA4:
        r.kind = IoReply::PWMStates;
        // Integer division drops an incomplete last record: 7 bytes give two records, at offsets 1
        // and 4, while 6 bytes give one.
        for (qsizetype k = 0; k < (n - 1) / PwmRecord::Size; ++k) {
            const qsizetype o = 1 + k * PwmRecord::Size;
            r.pwm.append(PwmRecord{at(d, o), Bytes2{at(d, o + 1), at(d, o + 2)}});
        }
        break;
    case 0xB2:
    case 0xB3:
        if (n >= 4) {
            r.kind = IoReply::PWMFreq;
            r.channel = at(d, 1);
            r.frequency = 256 * at(d, 2) + at(d, 3);
        }
        break;
    case 0xF2:
    case 0xFE:
        if (n == 4) {
            r.kind = at(d, 0) == 0xF2 ? IoReply::ConfigCounts : IoReply::Counts;
            r.outputs = at(d, 1);
            r.inputs = at(d, 2);
            r.pwms = at(d, 3);
        }
        break;
    case 0xFA:
        r.kind = IoReply::Saved;
        break;
    default:
        break;
    }
    return r;
}

std::optional<bool> bitSetState(QByteArrayView bits, int panelIndex)
{
    // The sign test is needed because -1 / 8 is 0 in C++ and would pass the size test. Index 10
    // reads bit 2 of byte 1.
    if (panelIndex < 0 || panelIndex / 8 >= bits.size())
        return std::nullopt;
    return (at(bits, panelIndex / 8) >> (panelIndex % 8)) & 1;
}

QByteArray makeBitSet(const QList<bool> &states)
{
    // Rounds up to whole bytes: 9 states need 2 bytes, no states give an empty array. Unused high
    // bits stay zero.
    QByteArray bits((states.size() + 7) / 8, '\0');
    for (qsizetype i = 0; i < states.size(); ++i) {
        if (states.at(i))
            bits[i / 8] = char(quint8(bits.at(i / 8)) | (1u << (i % 8)));
    }
    return bits;
}
