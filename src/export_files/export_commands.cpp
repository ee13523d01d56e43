// The two export commands: choose the folder (native dialog) and write one file into it.
#include "app/command_bodies.h"
#include "export_files/export_directories.h"
#include "export_files/messages.h"

namespace vantrel::commands {

Answer pick_export_directory(App& app, ExportDirectories& folders) {
  std::optional<std::string> chosen = app.dialogs().pick_folder(export_messages::kDialogTitle);
  if (!chosen) return Answer::null();
  auto selection = folders.choose(*chosen);
  if (!selection) return Answer::failure(selection.error());
  return Answer::json(to_json(selection.value()));
}

Answer write_export_file(ExportDirectories& folders, const std::string& token, const std::string& name,
                         std::vector<std::uint8_t> bytes, const std::string& conflict) {
  auto saved = folders.write(token, name, bytes, conflict);
  if (!saved) return Answer::failure(saved.error());
  if (!saved.value()) return Answer::null();
  return Answer::json(*saved.value());
}

}  // namespace vantrel::commands
