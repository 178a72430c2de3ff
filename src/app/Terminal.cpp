/*
 * Asks isatty() about standard error; line ends need no change here.
 */
#include "Terminal.h"

#include <unistd.h>

bool Terminal::standardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO);
}

void Terminal::useUnixLineEnds()
{
}
