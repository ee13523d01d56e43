#pragma once
// Steps that run once when a web content process loads the extension.

namespace vantrel::web_extension {

// The web engine's media code expects GStreamer to be initialised in its process before the
// first WebCodecs call; without it the content process aborts on first use.
void initialise_gstreamer();

}  // namespace vantrel::web_extension
