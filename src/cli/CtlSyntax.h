#pragma once
// tarvexctl's command line as one table: its options, its commands with
// their synopses, descriptions, completion words, examples and parsers, and
// the program's own texts. Help, the manual page, the completion words and
// the parsing are all made from it, so they cannot tell different stories.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Command;
class CtlArguments;

class CtlSyntax
{
public:
    struct Option
    {
        enum class Scope {
            Program, // asked of the program itself (--version): in its help only
            Common,  // taken by every command and in each command's help
            Command, // taken by the commands that list it
        };
        QStringList names;     // a one-letter name is spelt with one dash
        const char *valueName; // nullptr: a switch
        const char *description;
        Scope scope = Scope::Command;
        // Offered by the completion before a command is named.
        bool withoutCommand = false;

        QString key() const { return names.last(); }
    };

    // Makes the command of a line, or nothing with the error kept in the
    // arguments.
    using Parser = std::unique_ptr<Command> (*)(CtlArguments &arguments);

    struct Subcommand
    {
        const char *name;
        const char *synopsis;    // after "tarvexctl "
        const char *summary;     // one line
        const char *description; // paragraphs for --help and the man page
        QStringList options;     // the keys of the Command-scope options it takes
        QStringList words {};    // completed after its name besides the options
        QStringList examples {}; // whole lines for the manual
        Parser parse = nullptr;
    };

    struct ExitStatus
    {
        int code;
        const char *meaning;
        const char *example; // the manual's, after the meaning; nullptr: none
    };

    struct Variable
    {
        const char *name;
        const char *description;
    };

    // What the program says of itself besides its commands and options.
    struct Program
    {
        const char *usage;       // after "tarvexctl "
        const char *purpose;     // the help's sentence
        const char *name;        // the manual's NAME line, after "tarvexctl - "
        const char *engine;      // the manual's DESCRIPTION, before deviceRule
        const char *deviceRule;  // how DEVICE is spelt
        QList<ExitStatus> exitStatus;
        QList<Variable> environment;
        const char *files;       // the manual's FILES
    };

    // In the order help lists them.
    static const QList<Option> &options();
    static const QList<Subcommand> &subcommands();
    static const Program &program();

    // By any of its names; nullptr when there is none.
    static const Option *option(const QString &name);
    static const Subcommand *subcommand(const QString &name);
    // The options a command's help lists: the common ones, then its own.
    static QList<const Option *> optionsOf(const Subcommand &subcommand);
    static bool takes(const Subcommand &subcommand, const Option &option);
};
