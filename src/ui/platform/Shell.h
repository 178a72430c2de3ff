#pragma once
// What the program asks of the desktop: open a web address in the browser,
// start a program (its own executable for the language switch) and run a
// helper without a window. Programs always get a fixed argument list, never
// a command line for a shell to interpret.

#include <QString>
#include <QStringList>

class Shell
{
public:
    virtual ~Shell() = default;

    // Only http and https addresses are opened; false for anything else.
    virtual bool openUrl(const QString &url) = 0;
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
    virtual bool runHidden(const QString &program, const QStringList &arguments) = 0;
};
