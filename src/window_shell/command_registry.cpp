#include "window_shell/command_registry.h"

#include <memory>
#include <stdexcept>

namespace vantrel {

namespace {

// A handler that throws still answers, with the exception's text; it never stops the shell.
void run_guarded(const CommandEntry& entry, App& app, CommandRequest& request) {
  try {
    entry.handler(app, request);
  } catch (const std::exception& e) {
    request.answer(Answer::failure(e.what()));
  } catch (...) {
    request.answer(Answer::failure("command " + request.name + " failed"));
  }
}

}  // namespace

CommandRegistry& CommandRegistry::add(std::string name, RunsOn runs_on, CommandHandler handler) {
  if (find(name)) throw std::logic_error("command " + name + " is registered twice");
  entries_.push_back(CommandEntry{std::move(name), runs_on, std::move(handler)});
  return *this;
}

const CommandEntry* CommandRegistry::find(std::string_view name) const {
  for (const auto& entry : entries_) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

std::vector<std::string> CommandRegistry::names() const {
  std::vector<std::string> names;
  for (const auto& entry : entries_) names.push_back(entry.name);
  return names;
}

bool CommandRegistry::dispatch(App& app, CommandRequest& request) const {
  const CommandEntry* entry = find(request.name);
  if (!entry) return false;
  if (entry->runs_on == RunsOn::MainThread) {
    run_guarded(*entry, app, request);
    return true;
  }
  // The whole request moves into its own job; nothing waits for it or keeps a handle. The
  // registry outlives every job: it lives as long as the application.
  auto job = [entry, &app, held = std::make_shared<CommandRequest>(std::move(request))] {
    run_guarded(*entry, app, *held);
  };
  if (entry->runs_on == RunsOn::Task) {
    app.tasks().spawn(std::move(job));
  } else {
    app.tasks().spawn_blocking(std::move(job));
  }
  return true;
}

}  // namespace vantrel
