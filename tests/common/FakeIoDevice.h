/*
 * Plays a controller's I/O in memory: answer() takes one request, updates the state lists and
 * builds the reply bytes. The first request byte selects the operation, and a recognised one is
 * answered with that byte with its top bit set. An unknown operation or a channel out of range
 * gets two zero bytes and changes no state. The lists are public, so a test can preset inputs or
 * inspect outputs between requests.
 */
#pragma once
// The I/O side of a controller as a test plays it: the states it keeps and
// the reply each request gets. Nothing here touches a network.

#include <QByteArray>
#include <QList>

class FakeIoDevice
{
public:
    FakeIoDevice(int outputs, int inputs, int pwms)
        : Outputs(outputs, false), Inputs(inputs, false), Duty(pwms, 0), Frequency(pwms, 1000)
    {
    }

    QList<bool> Outputs;
    QList<bool> Inputs;
    // Duty and Frequency must stay the same length, since the 0x24 reply walks Duty and indexes
    // Frequency with the same i.
    QList<int> Duty;
    QList<int> Frequency;

    // The reply to one request.
    QByteArray answer(const QByteArray &r)
    {
        // Reads past the end give 0, so a request without a channel byte fails the 1-based range
        // checks below.
        const auto at = [&r](int i) { return i < r.size() ? int(quint8(r.at(i))) : 0; };
        const int channel = at(1);
        switch (at(0)) {
        case 0x01:
        case 0x02:
            if (channel < 1 || channel > Outputs.size())
                return QByteArray::fromHex("0000");
            Outputs[channel - 1] = at(0) == 0x02;
            return QByteArray(1, char(0x80 | at(0))) + char(channel) + char(at(0) == 0x02);
        case 0x04:
        case 0x05:
            Outputs.fill(at(0) == 0x05);
            return QByteArray(1, char(0x80 | at(0))) + char(at(0) == 0x05);
        case 0x06:
            for (bool &o : Outputs)
                o = !o;
            return QByteArray(1, char(0x86)) + bits(Outputs);
        case 0x0A: return QByteArray(1, char(0x8A)) + bits(Outputs);
        case 0x14: return QByteArray(1, char(0x94)) + bits(Inputs);
        case 0x22:
            if (channel < 1 || channel > Duty.size())
                return QByteArray::fromHex("0000");
            Duty[channel - 1] = at(2);
            return r.left(3).replace(0, 1, QByteArray(1, char(0xA2)));
        case 0x32:
            if (channel < 1 || channel > Frequency.size())
                return QByteArray::fromHex("0000");
            // High byte first: 0x03 0xE8 gives 3 * 256 + 232 = 1000.
            Frequency[channel - 1] = at(2) * 256 + at(3);
            return r.left(4).replace(0, 1, QByteArray(1, char(0xB2)));
        case 0x24: {
            QByteArray a(1, char(0xA4));
            for (qsizetype i = 0; i < Duty.size(); ++i)
                a += char(Duty.at(i)) + QByteArray(1, char(Frequency.at(i) >> 8)) + char(Frequency.at(i) & 0xFF);
            return a;
        }
        case 0x7E:
            return QByteArray(1, char(0xFE)) + char(Outputs.size()) + char(Inputs.size()) + char(Duty.size());
        default:
            return QByteArray::fromHex("0000");
        }
    }

private:
    // Packs states lowest bit first: of ten states, index 9 lands in byte 1, bit 1. An empty list
    // still gives one zero byte.
    static QByteArray bits(const QList<bool> &states)
    {
        QByteArray b((states.size() + 7) / 8, '\0');
        for (qsizetype i = 0; i < states.size(); ++i) {
            if (states.at(i))
                b[i / 8] = char(quint8(b.at(i / 8)) | (1u << (i % 8)));
        }
        return b.isEmpty() ? QByteArray(1, '\0') : b;
    }
};
