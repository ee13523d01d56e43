#pragma once
// The application's commands (those without a "plugin:" prefix): one table of name, where the
// handler runs, and the handler. Each subsystem adds its own commands from its
// `register_commands(CommandRegistry&)`; src/app calls those once at start-up.
//
//   void register_commands(CommandRegistry& commands) {
//     commands.add("release_source_file", RunsOn::MainThread, [](App& app, CommandRequest& r) {
//       auto token = r.args.text(r.name, "token");  // argument errors carry the exact sentence
//       if (!token) return r.answer(Answer::failure(token.error()));
//       r.answer(Answer::null());
//     });
//   }
//
// A handler answers exactly once through `r.answer`, now or later from any thread (keep
// `r.responder` for later). An exception it lets out answers with the exception's text.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "window_shell/app.h"
#include "window_shell/command.h"

namespace vantrel {

enum class RunsOn {
  MainThread,  // called at once, on the main thread that received the request
  Task,        // one task of its own on the task pool (may wait, e.g. for a dialog)
  Blocking,    // a blocking thread of the task pool (reads files)
};

using CommandHandler = std::function<void(App& app, CommandRequest& request)>;

struct CommandEntry {
  std::string name;
  RunsOn runs_on = RunsOn::MainThread;
  CommandHandler handler;
};

class CommandRegistry {
 public:
  // Names match exactly (bytes, case-sensitive). Everything is added before the first
  // dispatch. A name added twice is a fault of the program and throws std::logic_error.
  CommandRegistry& add(std::string name, RunsOn runs_on, CommandHandler handler);

  const CommandEntry* find(std::string_view name) const;
  std::vector<std::string> names() const;

  // Takes the request when its name is registered and runs its handler where the entry says;
  // answers false (request untouched) otherwise.
  bool dispatch(App& app, CommandRequest& request) const;

 private:
  std::vector<CommandEntry> entries_;
};

}  // namespace vantrel
