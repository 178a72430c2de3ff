#pragma once
// What every subcommand of tarvexctl works with: the texts, the program's
// settings, the options that apply to all of them (credentials, JSON,
// network cards, search window) and the engine, made on first use so that
// commands that need no network open no port.

#include "CtlTexts.h"

#include "protocol/DeviceParamRecord.h"
#include "settings/SystemSettings.h"
#include "BroadcastTargets.h"

#include <QString>
#include <QStringList>

#include <memory>

class DeviceEngine;
class TrafficLogFile;
class TrafficRecorder;
class SocketFactory;

class CtlContext
{
public:
    explicit CtlContext(SocketFactory &sockets);
    ~CtlContext();

    // Texts and settings of the program's folder (read only).
    void loadFolder(const QString &folder);

    CtlTexts &texts() { return m_texts; }
    const SystemSettings &settings() const { return m_settings; }
    // program.ini of the folder loaded (empty before).
    QString settingsFile() const { return m_settingsFile; }

    // Output as one JSON document.
    bool json = false;
    // The credentials of every frame; the settings' defaults unless given.
    QString userName;
    QString password;
    // Network cards a search uses; all when empty.
    QStringList interfaces;
    // How long a search collects announcements.
    int collectMs = 2000;
    quint16 ioPort = DefaultGPIOPort;
    // --traffic-log: the file every frame of the command goes to; none when empty.
    QString trafficLog;

    LogRecord login() const { return LogRecord::withCredentials(userName, password); }

    // Opens trafficLog (when named) for the engine's frames; false with the
    // error line when it cannot be opened.
    bool openTrafficLog(QString *error);
    DeviceEngine &engine();
    // This PC's network cards with their subnets, as the sockets' seam says.
    QList<NetInterface> localInterfaces();
    // Binds the UDP ports once; false with the error line when they are taken.
    bool openUdp(QString *error);
    // Why the last UDP send failed, as the line to show.
    QString sendFailureText();

private:
    SocketFactory &m_sockets;
    CtlTexts m_texts;
    SystemSettings m_settings;
    QString m_settingsFile;
    std::unique_ptr<DeviceEngine> m_engine;
    std::unique_ptr<TrafficRecorder> m_trafficRecorder;
    std::unique_ptr<TrafficLogFile> m_trafficLog;
    bool m_udpOpen = false;
};
