#pragma once
// A controller on the fake LAN brought into the main window as a user would:
// announced at Dev1, its record read ("Hall", 4 outputs, 4 inputs, 2 PWM),
// its tile clicked with the default login, the I/O link accepted and the
// counts answered. The rest of the read sequence is the caller's.

#include "FakeServices.h"
#include "TestFrames.h"

#include "devices/DeviceListView.h"
#include "mainwindow/MainWindow.h"
#include "protocol/Conversions.h"
#include "protocol/DeviceParamRecord.h"

#include <QHostAddress>

inline void ConnectFakeController(MainWindow &main, FakeServices &services)
{
    main.setLoginPrompt(
        [] { return std::optional<LoginAnswer>(LoginAnswer{QStringLiteral("admin"), QStringLiteral("tesvo")}); });
    services.Udp->Inject(announce(Dev1, Mac1), QHostAddress(Dev1), ParamPort, QString());
    DeviceParamRecord r;
    strToFixedBuf(r.ucModName, QStringLiteral("Hall"));
    strToFixedBuf(r.username, QStringLiteral("admin"));
    strToFixedBuf(r.password, QStringLiteral("tesvo"));
    r.ucUserMAC = Mac1;
    r.outputMax = 4;
    r.inputMax = 4;
    r.pwmMax = 2;
    services.Udp->Inject(r.toBytes(), QHostAddress(Dev1), ParamPort, QString());
    main.selectDevice(0);
    services.Tcp->AcceptConnection();
    services.Tcp->Arrive(QByteArray::fromHex("fe040402"));
}
