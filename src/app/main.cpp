// Tarvex tool: command line, settings folder, start order, message loop, and
// the restart that the language switch asks for once this instance has let
// go of its windows and ports.

#include "SignalNotifier.h"
#include "WindowCommandLine.h"

#include "platform/Services.h"
#include "application/ToolApplication.h"
#include "settings/PlatformFolders.h"
#include "settings/SettingsFolder.h"
#include "widgets/Controls.h"

#include <QApplication>
#include <QFileInfo>

#include <csignal>
#include <cstdio>

namespace {

void writeTo(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const WindowCommandLine line = WindowCommandLine::parse(arguments);
    switch (line.action) {
    case WindowCommandLine::Action::Help:
    case WindowCommandLine::Action::Version:
        writeTo(stdout, line.text);
        return 0;
    case WindowCommandLine::Action::UsageError:
        writeTo(stderr, line.text + QLatin1Char('\n'));
        return 2;
    case WindowCommandLine::Action::Run:
        break;
    }

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvex"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVEX_VERSION));
    QCoreApplication::setOrganizationDomain(QStringLiteral(TARVEX_ORGANIZATION_DOMAIN));
    // Window managers match the windows to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(TARVEX_APP_ID));

    const SettingsFolder rule(QCoreApplication::applicationDirPath(), SettingsFolder::defaultUserFolder(),
                              PlatformFolders::installedProgramFolder(QCoreApplication::applicationDirPath(),
                                                                      QStringLiteral(TARVEX_INSTALL_BINDIR)));
    const SettingsFolderChoice settings = rule.prepare(line.settingsFolder);
    if (!settings.ok()) {
        writeTo(stderr, QStringLiteral("tarvex: %1\n").arg(settings.error));
        return 1;
    }
    if (!settings.warning.isEmpty())
        writeTo(stderr, QStringLiteral("tarvex: %1\n").arg(settings.warning));

    installFontSubstitutes();
    QtServices services;
    ToolApplication application(services, settings.folder);
    QStringList restartArguments;
    if (settings.kind == SettingsFolderChoice::Kind::Explicit)
        restartArguments << QStringLiteral("--settings-dir") << settings.folder;
    if (!line.trafficLog.isEmpty()) {
        QString error;
        if (!application.openTrafficLog(line.trafficLog, &error)) {
            writeTo(stderr, QStringLiteral("tarvex: the traffic log %1 cannot be opened (%2): name another with "
                                           "--traffic-log FILE\n")
                                .arg(line.trafficLog, error));
            return 1;
        }
        // The fresh start after a language switch goes on in the same file.
        restartArguments << QStringLiteral("--traffic-log") << QFileInfo(line.trafficLog).absoluteFilePath();
    }
    application.setRestartArguments(restartArguments);
    // Set before the windows are made: a request that comes while they are
    // made is taken up once the message loop runs.
    // A system shutdown, the session ending or a kill close the windows the
    // usual way, so nothing the user added is lost.
    SignalNotifier termination(SignalNotifier::terminationSignals());
    QObject::connect(&termination, &SignalNotifier::received, &application, &ToolApplication::close);
    application.createForms();
    application.run();
    const int result = app.exec();
    if (!application.finish())
        qWarning("The program could not be started again");
    return result;
}
