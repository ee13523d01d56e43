/*
 * Brings up GStreamer on a worker thread held in a function-local static and joins it once, on the
 * first page's window-object-cleared signal. `start_gstreamer` must run before the first wait,
 * because that wait uses up the once flag.
 */
#include "web_extension/gstreamer_init.h"

#include <gst/gst.h>
#include <webkit2/webkit-web-extension.h>

#include <mutex>
#include <system_error>
#include <thread>

namespace vantrel::web_extension {

namespace {

std::thread& init_thread() {
  static std::thread thread;
  return thread;
}

std::once_flag& joined() {
  static std::once_flag flag;
  return flag;
}

void initialise(const std::function<void()>& then) {
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  if (then) then();
}

void on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage*, WebKitFrame*, gpointer) { wait_for_gstreamer(); }

}  // namespace

void start_gstreamer(std::function<void()> then) {
  try {
    // Copies `then` instead of moving it, so the catch branch can still run it.
    init_thread() = std::thread([then] { initialise(then); });
  } catch (const std::system_error&) {
    initialise(then);
  }
}

void wait_for_gstreamer() {
  std::call_once(joined(), [] {
    // Not joinable when no thread could be started; the work was then done in the caller.
    if (init_thread().joinable()) init_thread().join();
  });
}

void hold_pages_until_gstreamer_ready() {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}

}  // namespace vantrel::web_extension
