#pragma once
// tarvexd's command line: --config FILE, --check-config FILE, --verbose,
// --help, --version, and --man-page for the build's manual page.

#include <QString>
#include <QStringList>

class DaemonCommandLine
{
public:
    static constexpr int ExitOk = 0;
    static constexpr int ExitFailure = 1;
    static constexpr int ExitUsage = 2;

    struct Outcome
    {
        // Printed to standard output, then the program ends with exitCode.
        QString print;
        // Printed to standard error, then the program ends with exitCode.
        QString error;
        int exitCode = ExitOk;
        QString configFile;
        bool checkOnly = false;
        bool verbose = false;

        bool runs() const { return print.isEmpty() && error.isEmpty(); }
    };

    static Outcome parse(const QStringList &arguments, const QString &version);
    static QString helpText();
    static QString manPage(const QString &version);
};
