#pragma once
// A fake client socket that answers like a controller: each I/O request gets
// its reply on the next turn of the event loop, from states it keeps.
// Nothing here touches a network.

#include "FakeIoDevice.h"
#include "FakeSockets.h"

#include <QTimer>

class AnsweringClientSocket : public FakeClientSocket, public FakeIoDevice
{
public:
    AnsweringClientSocket(int outputs, int inputs, int pwms) : FakeIoDevice(outputs, inputs, pwms) {}

    qint64 sendBuf(const QByteArray &bytes) override
    {
        const qint64 n = FakeClientSocket::sendBuf(bytes);
        if (n > 0 && Answering)
            QTimer::singleShot(0, this, [this, bytes] { Arrive(answer(bytes)); });
        return n;
    }

    // Off: requests are recorded and never answered, as by a stopped device.
    bool Answering = true;
};
