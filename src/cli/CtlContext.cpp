/*
 * Holds what the commands share and builds the network parts only when asked. loadFolder() comes
 * first, then the command line overwrites the public fields, and engine(), openTrafficLog() and
 * openUdp() use them afterwards. Traffic log and engine may be made in either order, as whichever
 * comes second attaches the recorder.
 */
#include "CtlContext.h"

#include "DeviceEngine.h"
#include "BroadcastTargets.h"
#include "SocketFactory.h"
#include "TrafficLogFile.h"
#include "TrafficRecorder.h"
#include "settings/ProgramIni.h"

#include <QDir>
#include <QFile>

CtlContext::CtlContext(SocketFactory &sockets) : m_sockets(sockets)
{
    userName = m_settings.defaultUserName;
    password = m_settings.defaultPassword;
}

// Defined here and not in the header, where the engine, recorder and log file are only forward
// declared: unique_ptr needs the complete types to delete them.
CtlContext::~CtlContext() = default;

void CtlContext::loadFolder(const QString &folder)
{
    m_texts.load(folder);
    const QString ini = QDir(folder).filePath(QString::fromLatin1(SettingsFileName));
    m_settingsFile = ini;
    if (QFile::exists(ini))
        m_settings = readSystemSettings(IniFile(ini).load());
    userName = m_settings.defaultUserName;
    password = m_settings.defaultPassword;
    // A port outside 1 to 65535 leaves the default in place. Without the check the cast would
    // wrap, turning 70000 into 4464.
    if (m_settings.gpioPort > 0 && m_settings.gpioPort <= 65535)
        ioPort = quint16(m_settings.gpioPort);
}

bool CtlContext::openTrafficLog(QString *error)
{
    if (trafficLog.isEmpty() || m_trafficLog)
        return true;
    auto file = std::make_unique<TrafficLogFile>();
    QString reason;
    if (!file->open(trafficLog, &reason)) {
        *error = m_texts.text("lang_Cli_TrafficLogUnopened").arg(trafficLog, reason);
        return false;
    }
    // Stored only after a successful open, so after a failure a later call tries again and does
    // not return true at the top.
    m_trafficLog = std::move(file);
    m_trafficRecorder = std::make_unique<TrafficRecorder>();
    QObject::connect(m_trafficRecorder.get(), &TrafficRecorder::recorded, m_trafficLog.get(), &TrafficLogFile::write);
    if (m_engine)
        m_trafficRecorder->attach(*m_engine);
    return true;
}

DeviceEngine &CtlContext::engine()
{
    if (!m_engine) {
        m_engine = std::make_unique<DeviceEngine>(m_sockets);
        if (m_trafficRecorder)
            m_trafficRecorder->attach(*m_engine);
    }
    return *m_engine;
}

bool CtlContext::openUdp(QString *error)
{
    // The fields are handed to the engine only until the ports are open; a change to interfaces,
    // collectMs or the credentials after that does not reach it through here. A failed open leaves
    // the flag false, so the next call applies them again.
    if (m_udpOpen)
        return true;
    DeviceEngine &e = engine();
    e.discovery().setCollectMs(collectMs);
    e.discovery().setReadLogin(login());
    e.devices().setDefaultLogin(login());
    e.udpLink().setInterfaces(interfaces);
    if (!e.discovery().open()) {
        *error = m_texts.text("lang_Cli_PortsInUse").arg(e.udpLink().errorString());
        return false;
    }
    m_udpOpen = true;
    return true;
}

QList<NetInterface> CtlContext::localInterfaces()
{
    return m_sockets.localInterfaces();
}

QString CtlContext::sendFailureText()
{
    DeviceUdpLink &link = engine().udpLink();
    if (link.sendFailure() != UdpEndpoint::SendFailure::NoNetwork)
        return m_texts.text("lang_Cli_SendFailed").arg(link.errorString());
    if (interfaces.isEmpty())
        return m_texts.text("lang_Hint_NoNetwork");
    QStringList up;
    // Names the cards that could be used, so that the user can correct --interface.
    for (const BroadcastTarget &t : chooseBroadcastTargets(systemInterfaces(), {}))
        up << t.name;
    return m_texts.text("lang_Cli_NoInterface")
        .arg(interfaces.join(QStringLiteral(", ")), up.isEmpty() ? QStringLiteral("-") : up.join(QStringLiteral(", ")));
}
