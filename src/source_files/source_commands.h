#pragma once
// The four source commands: pick (native dialog), read, reveal and release by token.
#include <functional>
#include <string>

#include "source_files/source_files.h"
#include "window_shell/command_registry.h"

namespace vantrel::source_files {

// pick_source_files, read_source_file, reveal_source_file, release_source_file.
void register_commands(CommandRegistry& commands);

}  // namespace vantrel::source_files

namespace vantrel::commands {

Answer pick_source_files(App& app, SourceFiles& files);
// Blocks on the disk: run it on a blocking thread.
Answer read_source_file(SourceFiles& files, const std::string& token);
// Answers through `done` once showing has started or failed to start (on the main thread).
void reveal_source_file(SourceFiles& files, const std::string& token, std::function<void(Answer)> done);
Answer release_source_file(SourceFiles& files, const std::string& token);

}  // namespace vantrel::commands
