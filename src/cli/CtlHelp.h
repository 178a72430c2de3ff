#pragma once
// What tarvexctl prints about itself, all made from CtlSyntax: the help of
// the program and of each command, the manual page (roff) and the words of
// the bash completion.

#include "CtlSyntax.h"

#include <QString>

class CtlHelp
{
public:
    static QString programHelp();
    static QString commandHelp(const CtlSyntax::Subcommand &subcommand);
    static QString manPage();
    // The commands and the options taken without one, or the options and
    // words of one command (nothing for a command there is not).
    static QString completionWords(const QString &subcommand);
};
