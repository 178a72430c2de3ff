#pragma once
// TCP I/O frames: one command byte and its payload, no framing, 16-bit values
// most significant byte first, channels counted from 1 on the wire.

#include "Conversions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

constexpr quint16 DefaultGPIOPort = 8899;

// Why an I/O request was not sent: the counts or the frequency lie beyond
// what the device takes.
enum class IoRefusal { None, InOutOver24, PwmOver2, FrequencyOver };

enum IoRequestCode : quint8 {
    IOTReqOutputOff = 0x01,
    IOTReqOutputOn = 0x02,
    IOTReqAllOff = 0x04,
    IOTReqAllOn = 0x05,
    IOTReqInvert = 0x06,
    IOTReqReadOutputs = 0x0A,
    IOTReqReadInputs = 0x14,
    IOTReqPWMDuty = 0x22,
    IOTReqReadPWM = 0x24,
    IOTReqPWMFreq = 0x32,
    IOTReqConfig = 0x72,
    IOTReqSaveConfig = 0x7A,
    IOTReqReadCounts = 0x7E,
};

// One PWM channel in the 0xA4 reply: duty in percent, frequency high byte first.
struct PwmRecord
{
    static constexpr int Size = 3;
    quint8 percentage = 0;
    Bytes2 frequencyBytes{};   // [0] high, [1] low

    quint16 frequency() const { return quint16(256 * frequencyBytes[0] + frequencyBytes[1]); }
    static PwmRecord make(quint8 percentage, quint16 frequency)
    {
        return PwmRecord{percentage, Bytes2{quint8(frequency >> 8), quint8(frequency & 0xFF)}};
    }
};

// Request encoders; panel indexes count from 0.
QByteArray iotFrame(IoRequestCode code);                      // the one-byte requests
QByteArray iotOutputFrame(int panelIndex, bool switchOn);  // 0x02 ch to switch on, 0x01 ch off
QByteArray iotPwmDutyFrame(int panelIndex, int duty);
QByteArray iotPwmFrequencyFrame(int panelIndex, int frequency);
QByteArray iotConfigFrame(int outputs, int inputs, int pwms);

// A reply as the receiver reads it.
struct IoReply
{
    enum Kind {
        Ignored,
        Failed,        // 00 00
        Busy,          // 7F 7F
        OutputOff,     // 81 ch x
        OutputOn,      // 82 ch x
        AllOff,        // 84 00
        AllOn,         // 85 01
        Inverted,      // 86 bits
        OutputStates,  // 8A bits
        InputStates,   // 94 bits
        PWMDuty,       // A2/A3 ch duty
        PWMStates,     // A4 records
        PWMFreq,       // B2/B3 ch hi lo
        ConfigCounts,  // F2 o i p
        Saved,         // FA
        Counts,        // FE o i p
    };
    Kind kind = Ignored;
    int channel = 0;          // as on the wire, from 1
    int duty = 0;
    int frequency = 0;
    int outputs = 0;
    int inputs = 0;
    int pwms = 0;
    QByteArray bits;          // state bit set of 86, 8A, 94
    QList<PwmRecord> pwm;      // whole records of A4
};

// Reads one receive event's bytes as one reply; never reads past the data.
// Replies too short for their layout are ignored.
IoReply decodeIotReply(QByteArrayView data);

// State of panel index i in a bit set; nothing when the set is too short.
std::optional<bool> bitSetState(QByteArrayView bits, int panelIndex);
// Bit set for the given states, channel 1 in bit 0 of the first byte.
QByteArray makeBitSet(const QList<bool> &states);
