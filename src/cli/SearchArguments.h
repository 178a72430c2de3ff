#pragma once
// The line of search: no words; the search options are common ones.

#include <memory>

class Command;
class CtlArguments;

std::unique_ptr<Command> parseSearchArguments(CtlArguments &arguments);
