#pragma once
// tarvexctl search: the window's search (announcements, then one read each
// 200 ms), and the devices it listed: controllers and modules of the other
// family. Finding none ends with NotFound.

#include "Command.h"

class SearchCommand : public Command
{
    Q_OBJECT
public:
    using Command::Command;
    void start() override;

private:
    void checkEnded();
    void report();
};
