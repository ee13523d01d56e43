/*
 * Takes no action on a file drop; reloads a page whose content process ended.
 */
#include "app/file_drop.h"

namespace vantrel {

void on_file_drop(App&, WebView&, const DragEvent&) {}

void on_content_process_terminated(App&, WebView& webview) { (void)webview.reload(); }

}  // namespace vantrel
