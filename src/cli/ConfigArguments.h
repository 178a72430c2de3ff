#pragma once
// The lines of the configuration commands: info DEVICE, restart DEVICE and
// set DEVICE FIELD=VALUE... [password] [--save], whose new password comes
// from a file or the environment, never from a word.

#include <memory>

class Command;
class CtlArguments;

std::unique_ptr<Command> parseInfoArguments(CtlArguments &arguments);
std::unique_ptr<Command> parseRestartArguments(CtlArguments &arguments);
std::unique_ptr<Command> parseSetArguments(CtlArguments &arguments);
