#pragma once
// The bodies of the ten application commands. The dispatcher decodes each command's arguments
// in table order and calls its body; task commands are called on a task-pool thread (and
// `read_source_file` on a blocking thread), main-thread commands on the main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "window_shell/app.h"
#include "window_shell/command.h"

namespace vantrel {

class SourceFiles;
class ExportDirectories;

namespace commands {

Answer check_update(App& app);
Answer install_update(App& app, const std::string& version);
Answer read_source_file(SourceFiles& files, const std::string& token);
Answer write_export_file(ExportDirectories& folders, const std::string& token, const std::string& name,
                         std::vector<std::uint8_t> bytes, const std::string& conflict);
Answer pick_source_files(App& app, SourceFiles& files);
Answer reveal_source_file(SourceFiles& files, const std::string& token);
Answer set_crash_reporting(bool enabled);
Answer release_source_file(SourceFiles& files, const std::string& token);
Answer pick_export_directory(App& app, ExportDirectories& folders);
Answer crash_reporting_enabled();

}  // namespace commands
}  // namespace vantrel
