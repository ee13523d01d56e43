#include "crash_reporting/content_process_hook.h"

namespace vantrel::crash_reporting {

// Nothing is reported yet: the error-report client is not part of this build so far.
void on_content_process_terminated(WebView&) {}

}  // namespace vantrel::crash_reporting
