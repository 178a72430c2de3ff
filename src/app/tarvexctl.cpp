// tarvexctl: the device engine from the command line. Parses the command
// line, runs one subcommand on the event loop and exits with its code;
// Ctrl+C ends a watch with its result and anything else as interrupted.

#include "CtlCommandLine.h"
#include "CtlContext.h"
#include "CtlPrinter.h"
#include "QtSockets.h"
#include "SignalNotifier.h"
#include "Terminal.h"
#include "settings/PlatformFolders.h"
#include "settings/SettingsFolder.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvexctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVEX_VERSION));

    Terminal::useUnixLineEnds();
    QFile out;
    QFile err;
    if (!out.open(stdout, QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly))
        return int(ExitCode::LocalError);

    QtSocketFactory sockets;
    CtlContext context(sockets);
    // The same folder as the window's; its texts decide the messages'
    // language, so it is found before the command line is read.
    const SettingsFolder rule(QCoreApplication::applicationDirPath(), SettingsFolder::defaultUserFolder(),
                              PlatformFolders::installedProgramFolder(QCoreApplication::applicationDirPath(),
                                                                      QStringLiteral(TARVEX_INSTALL_BINDIR)));
    const SettingsFolderChoice settings = rule.prepare(CtlCommandLine::settingsFolderArgument(app.arguments()));
    if (settings.ok())
        context.loadFolder(settings.folder);
    CtlCommandLine::Outcome outcome = CtlCommandLine::parse(app.arguments(), context);
    CtlPrinter printer(out, err, context.json, Terminal::standardErrorIsTerminal());

    if (!outcome.print.isEmpty()) {
        out.write(outcome.print.toUtf8());
        return int(ExitCode::Done);
    }
    if (!settings.ok()) {
        printer.result(CommandResult::failure(
            ExitCode::LocalError, settings.error + QStringLiteral(" (name another with --settings-dir DIR)")));
        return int(ExitCode::LocalError);
    }
    if (!settings.warning.isEmpty())
        printer.note(settings.warning);
    if (!outcome.command) {
        const ExitCode code = outcome.localError ? ExitCode::LocalError : ExitCode::Usage;
        printer.result(CommandResult::failure(code, outcome.usageError));
        return int(code);
    }

    QString trafficLogError;
    if (!context.openTrafficLog(&trafficLogError)) {
        printer.result(CommandResult::failure(ExitCode::LocalError, trafficLogError));
        return int(ExitCode::LocalError);
    }

    Command *command = outcome.command.get();
    SignalNotifier interruption({SIGINT, SIGTERM});
    QObject::connect(&interruption, &SignalNotifier::received, command, &Command::interrupt);
    int exitCode = 0;
    QObject::connect(command, &Command::finished, &app, [&](const CommandResult &result) {
        printer.result(result);
        exitCode = int(result.code);
        // Replies still on their way must not reach a half-gone command.
        QCoreApplication::exit(exitCode);
    });
    QObject::connect(command, &Command::note, &app, [&printer](const QString &line) { printer.note(line); });
    QObject::connect(command, &Command::progress, &app, [&printer](int percent) { printer.progress(percent); });
    QMetaObject::invokeMethod(command, &Command::start, Qt::QueuedConnection);
    app.exec();
    return exitCode;
}
