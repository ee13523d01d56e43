#pragma once
// Files dropped on the window become source tokens; a dead web content process is reported
// and the page reloaded.
#include "window_shell/app.h"

namespace vantrel {

void on_file_drop(App& app, WebView& webview, const DragEvent& event);
void on_content_process_terminated(App& app, WebView& webview);

}  // namespace vantrel
