#pragma once
// The command line of tarvexctl: the global options and the command's
// name, read before the command's own parser (see CtlSyntax) reads its
// words. It makes the command to run, or says what to print instead (help,
// version, a usage error). A password never comes from an argument value.

#include "Command.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

class CtlContext;

class CtlCommandLine
{
public:
    struct Outcome
    {
        std::unique_ptr<Command> command; // to run, or
        QString print;                    // to print on stdout (help, version), or
        QString usageError;               // one line for stderr (exit 2)
        bool localError = false;          // usageError is a local error (exit 4)
    };

    // args as QCoreApplication::arguments() gives them.
    static Outcome parse(const QStringList &args, CtlContext &context,
                         const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    // The folder of --settings-dir, looked for before the texts it holds are
    // read; empty when not given.
    static QString settingsFolderArgument(const QStringList &args);
};
