#pragma once
// Files dropped on the window become source tokens, announced to the page that got the drop.
#include "window_shell/app.h"

namespace vantrel::source_files {

void on_file_drop(App& app, WebView& webview, const DragEvent& event);

}  // namespace vantrel::source_files
