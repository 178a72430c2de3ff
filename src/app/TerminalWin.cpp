#include "Terminal.h"

#include <cstdio>
#include <io.h>

bool Terminal::standardErrorIsTerminal()
{
    return ::_isatty(::_fileno(stderr)) != 0;
}
