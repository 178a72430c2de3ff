#pragma once
// The lines of list: export FILE [--format json|csv] and
// import FILE [--dry-run]; each refuses the other's option.

#include <memory>

class Command;
class CtlArguments;

std::unique_ptr<Command> parseListArguments(CtlArguments &arguments);
