// tarvexd: the controllers mirrored into an MQTT broker and, when the
// configuration says so, served as Modbus TCP units. Reads the
// configuration, then runs the bridge on the event loop until SIGTERM or
// SIGINT; logs one line per event to standard error.

#include "Bridge.h"
#include "ConfigReader.h"
#include "DaemonCommandLine.h"
#include "ModbusRequestHandler.h"
#include "ModbusServer.h"
#include "MosquittoClient.h"
#include "QtSockets.h"
#include "SecretFile.h"
#include "SignalNotifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTimer>

#include <csignal>

namespace {

// Where the announced configs are remembered: systemd's StateDirectory, or
// the user's own state folder.
QString defaultStateFile()
{
    // systemd separates several folders with colons and the first is taken: /var/lib/a:/var/lib/b
    // gives /var/lib/a/announced.json. Unset or empty, the user's folder below is used.
    const QString systemd = qEnvironmentVariable("STATE_DIRECTORY").section(QLatin1Char(':'), 0, 0);
    if (!systemd.isEmpty())
        return systemd + QStringLiteral("/announced.json");
    const QString xdg = qEnvironmentVariable("XDG_STATE_HOME");
    // A home of /home/u gives /home/u/.local/state/tarvexd/announced.json. The tarvexd folder is
    // added only on this branch; systemd's folder is used as it is.
    const QString base = xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/state") : xdg;
    return base + QStringLiteral("/tarvexd/announced.json");
}

} // namespace

// Until initLibrary() a failure simply returns its exit code. After it, failures only set
// exitCode, so that each path through the block still reaches cleanupLibrary().
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvexd"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVEX_VERSION));

    QFile out;
    QFile err;
    // Unbuffered, so that a log line leaves when it is written and not when the file is closed.
    if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered)
        || !err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return DaemonCommandLine::ExitFailure;
    // Holds err by reference. The connections below copy this lambda, and err outlives the bridge
    // and the server whose signals call it.
    const auto log = [&err](const QString &line) { err.write((line + QLatin1Char('\n')).toUtf8()); };

    const DaemonCommandLine::Outcome cmd = DaemonCommandLine::parse(app.arguments(), QStringLiteral(TARVEX_VERSION));
    if (!cmd.print.isEmpty()) {
        out.write(cmd.print.toUtf8());
        return cmd.exitCode;
    }
    if (!cmd.error.isEmpty()) {
        err.write(cmd.error.toUtf8());
        return cmd.exitCode;
    }

    const ConfigReader::Result read = ConfigReader::readFile(cmd.configFile);
    if (!read.config) {
        // Without a field its part is left out, so the line has no empty piece between two colons.
        log(read.field.isEmpty() ? QStringLiteral("tarvexd: %1: %2").arg(cmd.configFile, read.message)
                                 : QStringLiteral("tarvexd: %1: %2: %3").arg(cmd.configFile, read.field, read.message));
        return DaemonCommandLine::ExitUsage;
    }
    DaemonConfig config = *read.config;
    if (SecretFile::readableByOthers(cmd.configFile))
        log(QStringLiteral("warning: others can read the configuration %1").arg(cmd.configFile));
    // A check ends here, after the warning about the file's permissions but before the password
    // file is opened, so "ok" speaks for the configuration file alone.
    if (cmd.checkOnly) {
        out.write(QStringLiteral("%1: ok\n").arg(cmd.configFile).toUtf8());
        return DaemonCommandLine::ExitOk;
    }
    if (config.stateFile.isEmpty())
        config.stateFile = defaultStateFile();

    MosquittoClient::Options options;
    options.host = config.mqtt.host;
    options.port = config.mqtt.port;
    options.clientId = config.mqtt.clientId;
    options.username = config.mqtt.username;
    options.tls = config.mqtt.tls;
    options.insecure = config.mqtt.insecure;
    options.caFile = config.mqtt.caFile;
    options.clientCert = config.mqtt.clientCert;
    options.clientKey = config.mqtt.clientKey;
    if (!config.mqtt.passwordFile.isEmpty()) {
        QString error;
        // Read before the client is made, because the password is part of the options its
        // constructor gets. A password file that cannot be read ends the program instead of
        // connecting without a password.
        const auto password = SecretFile::read(config.mqtt.passwordFile, &error);
        if (!password) {
            log(QStringLiteral("tarvexd: cannot read %1: %2").arg(config.mqtt.passwordFile, error));
            return DaemonCommandLine::ExitFailure;
        }
        options.password = *password;
        if (SecretFile::readableByOthers(config.mqtt.passwordFile))
            log(QStringLiteral("warning: others can read the password file %1").arg(config.mqtt.passwordFile));
    }
    if (config.mqtt.insecure)
        log(QStringLiteral("warning: \"insecure\": true: the broker's certificate is not checked"));

    MosquittoClient::initLibrary();
    int exitCode = DaemonCommandLine::ExitOk;
    {
        // The block ends the client's life before cleanupLibrary(), which must not run while a
        // client still exists. Inside it, order matters too: the bridge uses the client and the
        // sockets, the Modbus objects use the bridge, and destruction runs in reverse.
        MosquittoClient mqtt(options);
        QString error;
        if (!mqtt.isValid(&error)) {
            log(QStringLiteral("tarvexd: %1").arg(error));
            exitCode = DaemonCommandLine::ExitFailure;
        } else {
            QtSocketFactory sockets;
            Bridge bridge(config, mqtt, sockets);
            QObject::connect(&bridge, &Bridge::logLine, &app, log);
            if (cmd.verbose)
                QObject::connect(&bridge, &Bridge::verboseLine, &app, log);
            // Each configured device is the Modbus unit the configuration gave it.
            QHash<int, int> unitIndex;
            // Maps a unit number to the device's place in the configuration: devices with units 5
            // and 9 give 5 to 0 and 9 to 1, so a request for unit 9 reaches configuredLink(1). If
            // a unit came twice, the later device would replace the earlier.
            for (int i = 0; i < config.devices.size(); ++i)
                unitIndex.insert(config.devices.at(i).unit, i);
            // Both lambdas look the unit up at each call, through references to unitIndex and
            // bridge, which are declared earlier and so outlive the handler. An unknown unit gives
            // nullptr from the first and false from the second; without the contains() check,
            // value() would return 0 and pick the first device.
            ModbusRequestHandler modbusMap(
                [&](int unit) { return unitIndex.contains(unit) ? bridge.configuredLink(unitIndex.value(unit)) : nullptr; },
                [&](int unit) { return unitIndex.contains(unit); });
            ModbusServer modbus(config.modbus, modbusMap);
            QObject::connect(&modbus, &ModbusServer::logLine, &app, log);
            // With Modbus off this is true without calling listen(), so only a listener that was
            // wanted and failed stops the start.
            const bool listening = !config.modbus.enabled() || modbus.listen(&error);
            if (!listening) {
                log(QStringLiteral("tarvexd: cannot listen for Modbus on %1: %2").arg(config.modbus.listen, error));
                exitCode = DaemonCommandLine::ExitFailure;
            } else {
                if (config.modbus.enabled())
                    log(QStringLiteral("Modbus TCP on %1 port %2%3")
                            .arg(config.modbus.host.toString())
                            .arg(modbus.port())
                            .arg(config.modbus.allow.isEmpty() ? QStringLiteral(", any client")
                                                               : QStringLiteral(", clients in allow only")));
                // Declared after the server and the bridge, so it is destroyed before the objects
                // its slot refers to. A signal that comes before exec() waits and is delivered
                // once the loop runs.
                SignalNotifier stopSignals({SIGINT, SIGTERM});
                QObject::connect(&stopSignals, &SignalNotifier::received, &app, [&](int) {
                    log(QStringLiteral("stopping"));
                    modbus.close();
                    bridge.stop();
                    // The offline status and the disconnect leave before the end.
                    QTimer::singleShot(100, &app, &QCoreApplication::quit);
                });
                log(QStringLiteral("tarvexd %1 starting: %2 devices configured%3, %4")
                        .arg(QStringLiteral(TARVEX_VERSION))
                        .arg(config.devices.size())
                        .arg(config.discover ? QStringLiteral(" and discovery on") : QString())
                        .arg(config.mqtt.enabled() ? QStringLiteral("broker ") + config.mqtt.url
                                                   : QStringLiteral("no broker (Modbus only)")));
                // Queued for the loop's first turn, so that start() runs inside exec(), where a
                // quit takes effect.
                QTimer::singleShot(0, &bridge, &Bridge::start);
                app.exec();
            }
        }
    }
    MosquittoClient::cleanupLibrary();
    return exitCode;
}
