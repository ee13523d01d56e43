// The four source commands: pick (native dialog), read, reveal and release by token.
#include <exception>

#include "app/command_bodies.h"
#include "source_files/messages.h"
#include "source_files/source_files.h"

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
  if (chosen.empty()) return Answer::json(Json::array());
  auto sources = files.register_paths(chosen);
  if (!sources) return Answer::failure(sources.error());
  return Answer::json(to_json(sources.value()));
}

Answer reveal_source_file(SourceFiles& files, const std::string& token) {
  auto shown = files.reveal(token);
  if (!shown) return Answer::failure(shown.error());
  return Answer::null();
}

Answer release_source_file(SourceFiles& files, const std::string& token) {
  auto released = files.release(token);
  if (!released) return Answer::failure(released.error());
  return Answer::null();
}

}  // namespace vantrel::commands
