#pragma once
// The command line of tarvexctl: global options, the subcommand and its
// words, per-subcommand help, and the credentials (the password never comes
// from an argument value). It makes the command to run, or says what to
// print instead (help, version, a usage error).

#include "Command.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

class CtlContext;

struct CtlSubcommand
{
    const char *name;
    const char *synopsis;    // after "tarvexctl "
    const char *summary;     // one line
    const char *description; // paragraphs for --help and the man page
    QStringList options;     // the option names it takes besides the global ones
};

// Every subcommand, in the order help lists them.
const QList<CtlSubcommand> &ctlSubcommands();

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

    static QString programHelp();
    static QString subcommandHelp(const CtlSubcommand &subcommand);
    // The manual page (roff), made from the same texts as the help.
    static QString manPage();
    // Words for bash completion: the subcommands, or the options of one.
    static QString completionWords(const QString &subcommand);
};
