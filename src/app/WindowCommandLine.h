#pragma once
// The window program's command line, read before any QApplication exists so
// that --help, --version and a wrong option need no display. Qt's own
// options (-platform, -style, ...) are known here only to be let through:
// QApplication takes them from argv afterwards.

#include <QString>
#include <QStringList>

struct WindowCommandLine
{
    enum class Action { Run, Help, Version, UsageError };

    Action action = Action::Run;
    // --settings-dir; empty for the usual choice.
    QString settingsFolder;
    // --traffic-log; empty when no file is to be written.
    QString trafficLog;
    // What --help or --version prints, or the usage error's line.
    QString text;

    static WindowCommandLine parse(const QStringList &arguments);
};
