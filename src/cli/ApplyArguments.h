#pragma once
// The line of apply: one PLAN.json, checked when the command starts.

#include <memory>

class Command;
class CtlArguments;

std::unique_ptr<Command> parseApplyArguments(CtlArguments &arguments);
