/*
 * Gathers the commands of four subsystems into one registry and dispatches requests through it.
 * The registry is built on the first call to program_commands, so registration errors surface
 * there, and later calls reuse it.
 */
#include "app/commands.h"

#include "crash_reporting/crash_reporting.h"
#include "export_files/export_commands.h"
#include "source_files/source_commands.h"
#include "updates/updates.h"

namespace vantrel {

const CommandRegistry& program_commands() {
  static const CommandRegistry commands = [] {
    CommandRegistry r;
    updates::register_commands(r);
    source_files::register_commands(r);
    export_files::register_commands(r);
    crash_reporting::register_commands(r);
    return r;
  }();
  return commands;
}

bool dispatch_command(App& app, CommandRequest& request) { return program_commands().dispatch(app, request); }

}  // namespace vantrel
