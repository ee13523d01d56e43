#pragma once
// Steps that run once when a web content process loads the extension.

#include <functional>

namespace vantrel::web_extension {

// The web engine's media code expects GStreamer to be initialised in its process before the
// first WebCodecs call; without it the content process aborts on first use.
//
// Initialisation takes a few tens of milliseconds, so it runs on a thread of its own while the
// content process finishes its own start-up; `then` runs on that thread right after it, for the
// steps that need GStreamer. The web engine's own initialisation (gst_init_check) takes the same
// lock and so waits for ours. When no thread can be started, all of it runs here and now.
void start_gstreamer(std::function<void()> then);

// Returns once the initialisation started by `start_gstreamer`, and its `then`, have finished.
void wait_for_gstreamer();

// Every page waits for GStreamer before its first script runs (the script world's
// "window-object-cleared"), so no page can reach WebCodecs earlier.
void hold_pages_until_gstreamer_ready();

}  // namespace vantrel::web_extension
