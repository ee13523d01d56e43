#pragma once
// The application's ten commands: matched by name, arguments decoded in table order, run on
// the main thread or as one task each on the task pool.
#include <functional>
#include <string>

#include "window_shell/app.h"
#include "window_shell/command.h"

namespace vantrel {

class SourceFiles;
class ExportDirectories;

// The bodies the table calls; the program's are those of command_bodies.h.
struct CommandBodies {
  std::function<Answer(App&)> check_update;
  std::function<Answer(App&, const std::string&)> install_update;
  std::function<Answer(SourceFiles&, const std::string&)> read_source_file;
  std::function<Answer(ExportDirectories&, const std::string&, const std::string&, std::vector<std::uint8_t>,
                       const std::string&)>
      write_export_file;
  std::function<Answer(App&, SourceFiles&)> pick_source_files;
  std::function<Answer(SourceFiles&, const std::string&)> reveal_source_file;
  std::function<Answer(bool)> set_crash_reporting;
  std::function<Answer(SourceFiles&, const std::string&)> release_source_file;
  std::function<Answer(App&, ExportDirectories&)> pick_export_directory;
  std::function<Answer()> crash_reporting_enabled;

  static CommandBodies program();
};

enum class RunsOn { MainThread, Task };

// The table's entry for `name` (exact bytes), or nothing.
struct CommandEntry {
  const char* name;
  RunsOn runs_on;
};
const CommandEntry* find_command(const std::string& name);

// Takes the request when its name is one of the ten; answers false (request untouched) otherwise.
bool dispatch_command(App& app, CommandRequest& request);
bool dispatch_with(const CommandBodies& bodies, App& app, CommandRequest& request);

}  // namespace vantrel
