#include "app/content_process.h"

#include <exception>

#include "crash_reporting/content_process_hook.h"

namespace vantrel {

void on_content_process_terminated(App&, WebView& webview) {
  try {
    crash_reporting::on_content_process_terminated(webview);
  } catch (const std::exception&) {
  }
  (void)webview.reload();  // a failed reload is not retried
}

}  // namespace vantrel
