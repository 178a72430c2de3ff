#pragma once
// Where tarvexctl's output goes: results as text lines or one JSON document
// on standard output, errors as one line on standard error, progress as a
// bar on a terminal and as plain lines otherwise.

#include "Command.h"

#include <QIODevice>

class CtlPrinter
{
public:
    CtlPrinter(QIODevice &out, QIODevice &err, bool json, bool errIsTerminal);

    void result(const CommandResult &result);
    void note(const QString &line);
    void progress(int percent);

private:
    void write(QIODevice &device, const QString &text);

    QIODevice &m_out;
    QIODevice &m_err;
    bool m_json;
    bool m_terminal;
    int m_lastShown = -1;
};
