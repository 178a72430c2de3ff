#pragma once
// The lines of the web page commands: image FOLDER -o FILE and
// upload DEVICE FOLDER|FILE.

#include <memory>

class Command;
class CtlArguments;

std::unique_ptr<Command> parseImageArguments(CtlArguments &arguments);
std::unique_ptr<Command> parseUploadArguments(CtlArguments &arguments);
