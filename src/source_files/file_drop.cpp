#include "source_files/file_drop.h"

#include <exception>

#include "source_files/messages.h"
#include "source_files/source_files.h"

namespace vantrel::source_files {

void on_file_drop(App& app, WebView& webview, const DragEvent& event) {
  if (event.phase != DragEvent::Phase::Drop) return;
  try {
    std::vector<std::string> paths = event.paths;
    auto sources = app.state<SourceFiles>().register_paths(paths);
    if (!sources) return;  // a broken store: the drop is dropped, nothing is shown
    (void)app.emit_to(webview.label(), source_messages::kDropEvent, to_json(sources.value()));
  } catch (const std::exception&) {
    // Nothing of a drop may stop the shell.
  }
}

}  // namespace vantrel::source_files
