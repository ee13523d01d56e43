/*
 * Connects the page's export commands to ExportDirectories and turns its results into answers.
 * Picking a folder yields a token, which a later write must present. A write either carries its
 * bytes in the request or, when they are staged, creates the file first and completes it through a
 * FileHandoff once it has been filled. A null answer means that nothing was done: the dialog gave
 * no folder, or the name was taken and the policy was to skip.
 */
#include "export_files/export_commands.h"

#include "window_shell/file_handoff.h"

#include "export_files/messages.h"

namespace vantrel::commands {

// Without a chosen folder the earlier selection stays valid, because choose is not called. A
// successful choice replaces it, and the old token stops working.
Answer pick_export_directory(App& app, ExportDirectories& folders) {
  std::optional<std::string> chosen = app.dialogs().pick_folder(export_messages::kDialogTitle);
  if (!chosen) return Answer::null();
  auto selection = folders.choose(*chosen);
  if (!selection) return Answer::failure(selection.error());
  return Answer::json(to_json(selection.value()));
}

// The saved name can differ from `name`: when both files are to be kept, numbered names are tried
// from 2 upwards until one is free.
Answer write_export_file(ExportDirectories& folders, const std::string& token, const std::string& name,
                         std::vector<std::uint8_t> bytes, const std::string& conflict) {
  auto saved = folders.write(token, name, bytes, conflict);
  if (!saved) return Answer::failure(saved.error());
  if (!saved.value()) return Answer::null();
  return Answer::json(*saved.value());
}

// The length is checked against the export limit before the file is created. The folder lock is
// released when create returns, so it is not held while the page writes.
Answer write_staged_export_file(ExportDirectories& folders, const std::string& token, const std::string& name,
                                std::uint64_t length, const std::string& conflict) {
  auto created = folders.create(token, name, length, conflict);
  if (!created) return Answer::failure(created.error());
  if (!created.value()) return Answer::null();
  auto pending = std::make_shared<PendingExport>(std::move(*created.value()));
  // The descriptor stays owned by `pending`, which closes (and on failure removes) the file.
  auto file = std::make_shared<FileHandoff>(pending->file.get(), length, "", [](int) {});
  // The callback shares `pending`, which keeps the file open after this function returns. It moves
  // the export out, so it must run only once, and `folders` must outlive it. The export has its
  // own handle on the folder, so choosing another one in the meantime does not disturb finish. A
  // positive `error` makes finish remove the file.
  file->fill_answer = [&folders, pending](int error) {
    auto saved = folders.finish(std::move(*pending), error);
    return saved ? Answer::json(saved.value()) : Answer::failure(saved.error());
  };
  return Answer::file_to_fill(std::move(file));
}

}  // namespace vantrel::commands

namespace vantrel::export_files {

void register_commands(CommandRegistry& commands) {
  commands.add("pick_export_directory", RunsOn::Task, [](App& app, CommandRequest& r) {
    r.answer(commands::pick_export_directory(app, app.state<ExportDirectories>()));
  });
  // Arguments in this order; the first that cannot be read is the answer.
  commands.add("write_export_file", RunsOn::MainThread, [](App& app, CommandRequest& r) {
    auto token = r.args.text(r.name, "token");
    if (!token) return r.answer(Answer::failure(token.error()));
    auto name = r.args.text(r.name, "name");
    if (!name) return r.answer(Answer::failure(name.error()));
    if (r.staged) {
      // The page writes its staged bytes into the file itself; the checks and sentences are the same.
      auto conflict = r.args.text(r.name, "conflict");
      if (!conflict) return r.answer(Answer::failure(conflict.error()));
      return r.answer(commands::write_staged_export_file(app.state<ExportDirectories>(), *token, *name, r.staged_length,
                                                         *conflict));
    }
    // If both the bytes and the conflict policy are unreadable, the error for the bytes is
    // answered. The staged branch does not read "bytes" and goes from the name straight to the
    // policy.
    auto bytes = r.args.take_bytes(r.name, "bytes");
    if (!bytes) return r.answer(Answer::failure(bytes.error()));
    auto conflict = r.args.text(r.name, "conflict");
    if (!conflict) return r.answer(Answer::failure(conflict.error()));
    r.answer(commands::write_export_file(app.state<ExportDirectories>(), *token, *name, std::move(*bytes), *conflict));
  });
}

}  // namespace vantrel::export_files
