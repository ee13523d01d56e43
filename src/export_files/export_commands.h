#pragma once
// The two export commands: choose the folder (native dialog) and write one file into it.
#include <cstdint>
#include <string>
#include <vector>

#include "export_files/export_directories.h"
#include "window_shell/command_registry.h"

namespace vantrel::export_files {

// pick_export_directory, write_export_file.
void register_commands(CommandRegistry& commands);

}  // namespace vantrel::export_files

namespace vantrel::commands {

Answer pick_export_directory(App& app, ExportDirectories& folders);
Answer write_export_file(ExportDirectories& folders, const std::string& token, const std::string& name,
                         std::vector<std::uint8_t> bytes, const std::string& conflict);
// The same write for `length` bytes that the page keeps staged: the file is created here and
// the answer (Answer::file_to_fill) gives its descriptor to the page, whose write finishes it.
Answer write_staged_export_file(ExportDirectories& folders, const std::string& token, const std::string& name,
                                std::uint64_t length, const std::string& conflict);

}  // namespace vantrel::commands
