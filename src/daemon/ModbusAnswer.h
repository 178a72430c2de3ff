#pragma once
// What the Modbus front answers to one request: an exception code, or the
// unit's tables as they stand, which the library's reply reads from (and a
// write's reply echoes).

#include <QList>
#include <QtGlobal>

struct ModbusAnswer
{
    // The codes of the Modbus application protocol.
    enum Exception : quint8 {
        None = 0x00,
        IllegalFunction = 0x01,
        IllegalAddress = 0x02,
        IllegalValue = 0x03,
        DeviceFailure = 0x04,
        DeviceBusy = 0x06,
        NoPath = 0x0A,
        NoResponse = 0x0B,
    };

    Exception exception = None;
    QList<bool> coils;
    QList<bool> discreteInputs;
    // Duty at 0.., frequency at FrequencyBase..; the gap is never read.
    QList<quint16> holdingRegisters;
    QList<quint16> inputRegisters;
};
