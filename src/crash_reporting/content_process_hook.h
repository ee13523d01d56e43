#pragma once
// Crash reporting's hook for a web content process that ended abnormally.
#include "window_shell/app.h"

namespace vantrel::crash_reporting {

// Reports the end of `webview`'s content process (does nothing while reporting is off).
void on_content_process_terminated(WebView& webview);

}  // namespace vantrel::crash_reporting
