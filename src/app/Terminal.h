#pragma once
// Whether tarvexctl writes to a terminal (progress is then drawn in place).
// One implementation per platform.

class Terminal
{
public:
    static bool standardErrorIsTerminal();
};
