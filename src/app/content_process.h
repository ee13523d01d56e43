#pragma once
// A dead web content process is reported to crash reporting and its page reloaded.
#include "window_shell/app.h"

namespace vantrel {

void on_content_process_terminated(App& app, WebView& webview);

}  // namespace vantrel
