/*
 * Asks the C runtime about standard error and turns off its newline translation.
 */
#include "Terminal.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

bool Terminal::standardErrorIsTerminal()
{
    return ::_isatty(::_fileno(stderr)) != 0;
}

void Terminal::useUnixLineEnds()
{
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}
