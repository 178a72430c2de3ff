#pragma once
// The keys of program.ini's section System, each with the value a missing
// key stands for.

#include "protocol/ioframes.h"

#include <QString>

struct SystemSettings
{
    bool language = true;        // true: Chinese
    bool welcomScreen = true;
    int gpioPort = DefaultGPIOPort;
    // Credentials of the search's parameter reads and of new tiles.
    QString defaultUserName = QStringLiteral("admin");
    QString defaultPassword = QStringLiteral("tesvo");
};
