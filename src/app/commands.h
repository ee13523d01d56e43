#pragma once
// The program's command table: every subsystem's commands, registered once.
#include "window_shell/command_registry.h"

namespace vantrel {

const CommandRegistry& program_commands();

// Takes the request when its name is one of the program's commands; answers false (request
// untouched) otherwise.
bool dispatch_command(App& app, CommandRequest& request);

}  // namespace vantrel
