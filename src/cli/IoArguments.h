#pragma once
// The line of io: DEVICE, then the words of one action with its options
// (--duty, --freq, --interval).

#include <memory>

class Command;
class CtlArguments;

std::unique_ptr<Command> parseIoArguments(CtlArguments &arguments);
