#include "app/commands.h"

#include <array>
#include <cstring>
#include <memory>

#include "app/command_bodies.h"
#include "export_files/export_directories.h"
#include "source_files/source_files.h"

namespace vantrel {

namespace {

constexpr std::array<CommandEntry, 10> kTable = {{
    {"check_update", RunsOn::Task},
    {"install_update", RunsOn::Task},
    {"read_source_file", RunsOn::Task},
    {"write_export_file", RunsOn::MainThread},
    {"pick_source_files", RunsOn::Task},
    {"reveal_source_file", RunsOn::MainThread},
    {"set_crash_reporting", RunsOn::MainThread},
    {"release_source_file", RunsOn::MainThread},
    {"pick_export_directory", RunsOn::Task},
    {"crash_reporting_enabled", RunsOn::MainThread},
}};

// Decodes the arguments of `name` in table order and runs its body; the first argument that
// cannot be read is the answer. `read_source_file` hands its body to a blocking thread.
void run_command(const CommandBodies& b, App& app, CommandRequest& r) {
  const std::string& n = r.name;
  auto answer = [&r](Answer a) { r.answer(std::move(a)); };
  if (n == "check_update") return answer(b.check_update(app));
  if (n == "install_update") {
    auto version = r.args.text(n, "version");
    if (!version) return answer(Answer::failure(version.error()));
    return answer(b.install_update(app, *version));
  }
  if (n == "read_source_file") {
    auto token = r.args.text(n, "token");
    if (!token) return answer(Answer::failure(token.error()));
    auto* files = &app.state<SourceFiles>();
    app.tasks().spawn_blocking([&b, files, token = *token, responder = r.responder] {
      try {
        responder->respond(b.read_source_file(*files, token));
      } catch (const std::exception& e) {
        responder->respond(Answer::failure(e.what()));
      }
    });
    return;
  }
  if (n == "write_export_file") {
    auto token = r.args.text(n, "token");
    if (!token) return answer(Answer::failure(token.error()));
    auto name = r.args.text(n, "name");
    if (!name) return answer(Answer::failure(name.error()));
    auto bytes = r.args.take_bytes(n, "bytes");
    if (!bytes) return answer(Answer::failure(bytes.error()));
    auto conflict = r.args.text(n, "conflict");
    if (!conflict) return answer(Answer::failure(conflict.error()));
    return answer(b.write_export_file(app.state<ExportDirectories>(), *token, *name, std::move(*bytes), *conflict));
  }
  if (n == "pick_source_files") return answer(b.pick_source_files(app, app.state<SourceFiles>()));
  if (n == "reveal_source_file" || n == "release_source_file") {
    auto token = r.args.text(n, "token");
    if (!token) return answer(Answer::failure(token.error()));
    auto& body = n == "reveal_source_file" ? b.reveal_source_file : b.release_source_file;
    return answer(body(app.state<SourceFiles>(), *token));
  }
  if (n == "set_crash_reporting") {
    auto enabled = r.args.boolean(n, "enabled");
    if (!enabled) return answer(Answer::failure(enabled.error()));
    return answer(b.set_crash_reporting(*enabled));
  }
  if (n == "pick_export_directory") return answer(b.pick_export_directory(app, app.state<ExportDirectories>()));
  if (n == "crash_reporting_enabled") return answer(b.crash_reporting_enabled());
}

// A body that throws still answers, with the exception's text; it never stops the shell.
void run_guarded(const CommandBodies& b, App& app, CommandRequest& r) {
  try {
    run_command(b, app, r);
  } catch (const std::exception& e) {
    r.answer(Answer::failure(e.what()));
  } catch (...) {
    r.answer(Answer::failure("command " + r.name + " failed"));
  }
}

}  // namespace

CommandBodies CommandBodies::program() {
  CommandBodies b;
  b.check_update = commands::check_update;
  b.install_update = commands::install_update;
  b.read_source_file = commands::read_source_file;
  b.write_export_file = commands::write_export_file;
  b.pick_source_files = commands::pick_source_files;
  b.reveal_source_file = commands::reveal_source_file;
  b.set_crash_reporting = commands::set_crash_reporting;
  b.release_source_file = commands::release_source_file;
  b.pick_export_directory = commands::pick_export_directory;
  b.crash_reporting_enabled = commands::crash_reporting_enabled;
  return b;
}

const CommandEntry* find_command(const std::string& name) {
  // Candidates by length first (12 to 23 bytes), then the bytes themselves.
  if (name.size() < 12 || name.size() > 23) return nullptr;
  for (const auto& entry : kTable) {
    if (std::strlen(entry.name) != name.size()) continue;
    if (std::memcmp(entry.name, name.data(), name.size()) == 0) return &entry;
  }
  return nullptr;
}

bool dispatch_with(const CommandBodies& bodies, App& app, CommandRequest& request) {
  const CommandEntry* entry = find_command(request.name);
  if (!entry) return false;
  if (entry->runs_on == RunsOn::MainThread) {
    run_guarded(bodies, app, request);
    return true;
  }
  // The whole request moves into its own task; nothing waits for it or keeps a handle.
  auto task = std::make_shared<CommandRequest>(std::move(request));
  app.tasks().spawn([&bodies, &app, task] { run_guarded(bodies, app, *task); });
  return true;
}

bool dispatch_command(App& app, CommandRequest& request) {
  static const CommandBodies bodies = CommandBodies::program();
  return dispatch_with(bodies, app, request);
}

}  // namespace vantrel
