#pragma once
// tarvexctl's standard streams: whether it writes to a terminal (progress is
// then drawn in place), and lines that end the same on every platform. One
// implementation per platform.

class Terminal
{
public:
    static bool standardErrorIsTerminal();
    // Lines end in "\n" alone, as scripts reading the output expect (the C
    // runtime on Windows would write "\r\n").
    static void useUnixLineEnds();
};
