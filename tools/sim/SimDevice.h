#pragma once
// One simulated controller without any socket: its parameter block, its I/O
// state and the answer to every configuration frame and I/O request. The
// socket glue (SimServer) only moves bytes in and out of this class.

#include "protocol/Conversions.h"
#include "protocol/DeviceParamRecord.h"
#include "protocol/ioframes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>

namespace sim {

// The largest configuration the parameter block can describe: 32 output bits
// in outputStatus, six 3-byte PWM records in pwmArr.
constexpr int MaxOutputs = 32;
constexpr int MaxInputs = 32;
constexpr int MaxPWMs = 6;

// A set of I/O request codes a fault applies to; "all" covers every code.
struct TCodeSet
{
    bool all = false;
    QSet<quint8> codes;
    bool contains(quint8 code) const { return all || codes.contains(code); }
    bool isEmpty() const { return !all && codes.isEmpty(); }
};

struct TSimConfig
{
    QString name = QStringLiteral("Tarvex-Sim");
    Bytes6 mac{0xD8, 0xB0, 0x4C, 0x00, 0x00, 0x01};
    Bytes4 ip{};                  // wire order, first number first
    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("tesvo");
    int outputs = 8;
    int inputs = 8;
    int pwms = 2;
    quint16 httpPort = 80;
    quint16 upnpPort = 8000;
    quint16 deviceId = 1;
    quint8 idType = 0;
    bool staticIP = true;
    QList<bool> outputStates;    // power-on states; missing channels are OFF
    QList<bool> inputStates;
    QList<PwmRecord> pwm;         // missing channels: 0 % at DefaultPWMFrequency
    TCodeSet busy;               // requests answered 7F 7F
    TCodeSet fail;               // requests answered 00 00
};

constexpr quint16 DefaultPWMFrequency = 1000;

// What one received frame meant and what goes back (nothing when reply is empty).
struct TSimAnswer
{
    QString meaning;
    QByteArray reply;
    QString replyMeaning;
    bool restart = false;        // the device restarts after sending the reply
};

class TSimDevice
{
public:
    explicit TSimDevice(const TSimConfig &config);

    // A datagram that arrived on the parameter port.
    TSimAnswer paramDatagram(QByteArrayView datagram);
    // One complete I/O request (see TakeIORequests).
    TSimAnswer ioRequest(QByteArrayView request);

    // Local controls (stdin, timers): 1-based channels; false for a channel the
    // device does not have.
    bool setInput(int channel, bool on);
    bool toggleInput(int channel);
    bool setOutput(int channel, bool on);

    const TSimConfig &config() const { return m_config; }
    Bytes6 activeMAC() const { return m_activeMAC; }
    // The parameter block as a read answers it, with the current counts and states.
    QByteArray recordBytes() const;
    DeviceParamRecord live() const { return m_live; }
    int outputs() const { return int(m_outputs.size()); }
    int inputs() const { return int(m_inputs.size()); }
    int pwms() const { return int(m_pwm.size()); }
    bool output(int channel) const { return m_outputs.value(channel - 1); }
    bool input(int channel) const { return m_inputs.value(channel - 1); }
    PwmRecord pwm(int channel) const { return m_pwm.value(channel - 1); }
    QString stateText() const;

private:
    TSimAnswer searchAnswer(const QString &meaning) const;
    TSimAnswer statusAnswer(const QString &meaning, quint8 command, quint8 status,
                            const QString &statusText) const;
    void powerOn();
    void resize(int outputs, int inputs, int pwms);

    TSimConfig m_config;
    DeviceParamRecord m_saved;   // what survives a restart
    DeviceParamRecord m_live;    // what a read answers and a write changes
    Bytes6 m_activeMAC{};           // frames are accepted for this MAC until the next restart
    QList<bool> m_outputs;
    QList<bool> m_inputs;
    QList<PwmRecord> m_pwm;
};

// Length of the request that starts with this code; 0 for an unknown code.
int IORequestLength(quint8 code);

// Takes the complete requests off the front of a connection's buffer; an
// incomplete one stays for the next read. An unknown code cannot be framed:
// it comes back alone and the rest of the buffer is dropped.
QList<QByteArray> TakeIORequests(QByteArray &buffer);

// The text reply "ip,MAC,NAME" of a module to the discovery keyword; empty for
// any other datagram.
QByteArray ModuleReply(QByteArrayView datagram, const Bytes4 &ip, const Bytes6 &mac,
                       const QString &name);

// Bytes as "FF 01 ..." with the password fields shown as "**": the password of
// a configuration frame (and of a write's payload) and of a parameter block.
QString HexText(QByteArrayView bytes);
QString MaskedParamRequestHex(QByteArrayView datagram);
QString MaskedRecordHex(QByteArrayView record);

} // namespace sim
