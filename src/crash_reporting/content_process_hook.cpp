#include "crash_reporting/content_process_hook.h"

#include "crash_reporting/bridge_plugin.h"
#include "crash_reporting/client.h"

namespace vantrel::crash_reporting {

// Without a client (reporting off) the capture does nothing.
void on_content_process_terminated(WebView& webview) { capture_event(content_process_event(webview)); }

}  // namespace vantrel::crash_reporting
