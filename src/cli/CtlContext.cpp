#include "CtlContext.h"

#include "DeviceEngine.h"
#include "BroadcastTargets.h"
#include "SocketFactory.h"
#include "TrafficLogFile.h"
#include "TrafficRecorder.h"

#include <QDir>
#include <QFile>

CtlContext::CtlContext(SocketFactory &sockets) : FSockets(sockets)
{
    userName = FSettings.DefaultUserName;
    password = FSettings.DefaultPassword;
}

CtlContext::~CtlContext() = default;

void CtlContext::loadFolder(const QString &folder)
{
    FTexts.load(folder);
    const QString ini = QDir(folder).filePath(QString::fromLatin1(SettingsFileName));
    FSettingsFile = ini;
    if (QFile::exists(ini))
        FSettings = ReadSystemSettings(TIniFile(ini).Load());
    userName = FSettings.DefaultUserName;
    password = FSettings.DefaultPassword;
    if (FSettings.GPIOPort > 0 && FSettings.GPIOPort <= 65535)
        ioPort = quint16(FSettings.GPIOPort);
}

bool CtlContext::openTrafficLog(QString *error)
{
    if (trafficLog.isEmpty() || FTrafficLog)
        return true;
    auto file = std::make_unique<TrafficLogFile>();
    QString reason;
    if (!file->open(trafficLog, &reason)) {
        *error = FTexts.text("lang_Cli_TrafficLogUnopened").arg(trafficLog, reason);
        return false;
    }
    FTrafficLog = std::move(file);
    FTrafficRecorder = std::make_unique<TrafficRecorder>();
    QObject::connect(FTrafficRecorder.get(), &TrafficRecorder::recorded, FTrafficLog.get(), &TrafficLogFile::write);
    if (FEngine)
        FTrafficRecorder->attach(*FEngine);
    return true;
}

DeviceEngine &CtlContext::engine()
{
    if (!FEngine) {
        FEngine = std::make_unique<DeviceEngine>(FSockets);
        if (FTrafficRecorder)
            FTrafficRecorder->attach(*FEngine);
    }
    return *FEngine;
}

bool CtlContext::openUdp(QString *error)
{
    if (FUdpOpen)
        return true;
    DeviceEngine &e = engine();
    e.discovery().setCollectMs(collectMs);
    e.discovery().setReadLogin(login());
    e.devices().setDefaultLogin(login());
    e.udpLink().setInterfaces(interfaces);
    if (!e.discovery().open()) {
        *error = FTexts.text("lang_Cli_PortsInUse").arg(e.udpLink().errorString());
        return false;
    }
    FUdpOpen = true;
    return true;
}

QList<NetInterface> CtlContext::localInterfaces()
{
    return FSockets.LocalInterfaces();
}

QString CtlContext::sendFailureText()
{
    DeviceUdpLink &link = engine().udpLink();
    if (link.sendFailure() != UdpEndpoint::SendFailure::NoNetwork)
        return FTexts.text("lang_Cli_SendFailed").arg(link.errorString());
    if (interfaces.isEmpty())
        return FTexts.text("lang_Hint_NoNetwork");
    QStringList up;
    for (const BroadcastTarget &t : ChooseBroadcastTargets(SystemInterfaces(), {}))
        up << t.name;
    return FTexts.text("lang_Cli_NoInterface")
        .arg(interfaces.join(QStringLiteral(", ")), up.isEmpty() ? QStringLiteral("-") : up.join(QStringLiteral(", ")));
}
