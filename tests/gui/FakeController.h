#pragma once
// A controller on the fake LAN brought into the main window as a user would:
// announced at Dev1, its record read ("Hall", 4 outputs, 4 inputs, 2 PWM),
// its tile clicked with the default login, the I/O link accepted and the
// counts answered. The rest of the read sequence is the caller's.

#include "FakeServices.h"
#include "TestFrames.h"

#include "devices/untIOTDevList.h"
#include "mainwindow/MainWindow.h"
#include "protocol/untChangeFormat.h"
#include "protocol/untDevParam.h"

#include <QHostAddress>

inline void ConnectFakeController(MainWindow &main, FakeServices &services)
{
    main.SetLoginPrompt(
        [] { return std::optional<TLoginAnswer>(TLoginAnswer{QStringLiteral("admin"), QStringLiteral("tesvo")}); });
    services.Udp->Inject(announce(Dev1, Mac1), QHostAddress(Dev1), ParamPort, QString());
    TUDP_Dev_Param_Recd r;
    StrToFixedBuf(r.ucModName, QStringLiteral("Hall"));
    StrToFixedBuf(r.username, QStringLiteral("admin"));
    StrToFixedBuf(r.Password, QStringLiteral("tesvo"));
    r.ucUserMAC = Mac1;
    r.OutputMax = 4;
    r.InputMax = 4;
    r.PwmMax = 2;
    services.Udp->Inject(r.toBytes(), QHostAddress(Dev1), ParamPort, QString());
    main.OnIOTDevClick(0, TKivo_IOTDev::TagBack);
    services.Tcp->AcceptConnection();
    services.Tcp->Arrive(QByteArray::fromHex("fe040402"));
}
