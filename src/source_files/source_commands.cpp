/*
 * Puts the source store behind four named commands and turns its results into answers. Picking
 * registers files and answers their tokens; the other commands take such a token to read, reveal
 * or release. Those three handlers fetch the token from the arguments, answer at once if that
 * fails, and otherwise call the store. Where a handler runs is fixed at registration, because
 * reading blocks on the disk and must stay off the main thread.
 */
#include "source_files/source_commands.h"

#include <exception>

#include "source_files/messages.h"

namespace vantrel::commands {

Answer read_source_file(SourceFiles& files, const std::string& token) {
  try {
    auto bytes = files.read(token);
    if (!bytes) return Answer::failure(bytes.error());
    return Answer::raw(std::move(bytes.value()));
  } catch (const std::exception&) {
    // Out of memory for the buffer, or another failure of the blocking job itself.
    return Answer::failure(source_messages::kReadIncomplete);
  }
}

Answer pick_source_files(App& app, SourceFiles& files) {
  std::vector<std::string> chosen = app.dialogs().pick_files(source_messages::kDialogTitle);
  // An empty choice is an ordinary answer, `[]`, and leaves the store untouched.
  if (chosen.empty()) return Answer::json(Json::array());
  auto sources = files.register_paths(chosen);
  if (!sources) return Answer::failure(sources.error());
  return Answer::json(to_json(sources.value()));
}

void reveal_source_file(SourceFiles& files, const std::string& token, std::function<void(Answer)> done) {
  // `done` is moved into the wrapper because the store may call it after this function has
  // returned.
  files.reveal(token, [done = std::move(done)](Result<void> shown) {
    done(shown ? Answer::null() : Answer::failure(shown.error()));
  });
}

Answer release_source_file(SourceFiles& files, const std::string& token) {
  // An unknown token also answers null, so a second release of the same token succeeds too.
  auto released = files.release(token);
  if (!released) return Answer::failure(released.error());
  return Answer::null();
}

}  // namespace vantrel::commands

namespace vantrel::source_files {

void register_commands(CommandRegistry& commands) {
  commands.add("pick_source_files", RunsOn::Task, [](App& app, CommandRequest& r) {
    r.answer(commands::pick_source_files(app, app.state<SourceFiles>()));
  });
  commands.add("read_source_file", RunsOn::Blocking, [](App& app, CommandRequest& r) {
    auto token = r.args.text(r.name, "token");
    if (!token) return r.answer(Answer::failure(token.error()));
    if (r.bytes_by_message) {
      // The page reads the bytes from the descriptor itself; the checks and their sentences are the same.
      auto opened = app.state<SourceFiles>().open(*token);
      return r.answer(opened ? Answer::opened_file(std::move(opened.value())) : Answer::failure(opened.error()));
    }
    r.answer(commands::read_source_file(app.state<SourceFiles>(), *token));
  });
  commands.add("reveal_source_file", RunsOn::MainThread, [](App& app, CommandRequest& r) {
    auto token = r.args.text(r.name, "token");
    if (!token) return r.answer(Answer::failure(token.error()));
    // Captures the responder itself rather than `r`, since the answer may come after this handler
    // has returned.
    commands::reveal_source_file(app.state<SourceFiles>(), *token,
                                 [responder = r.responder](Answer a) { responder->respond(std::move(a)); });
  });
  commands.add("release_source_file", RunsOn::MainThread, [](App& app, CommandRequest& r) {
    auto token = r.args.text(r.name, "token");
    if (!token) return r.answer(Answer::failure(token.error()));
    r.answer(commands::release_source_file(app.state<SourceFiles>(), *token));
  });
}

}  // namespace vantrel::source_files
