// Lets the web engine's video decoders and frame converters use every core (the measured causes
// and the settings chosen are in video_threads_policy.h).
#pragma once

namespace vantrel::web_extension {

// Puts the preferred decoders before WebKit's default ones and installs a GStreamer tracer that
// gives the decoders and converters WebKit leaves on one thread their threads. Needs GStreamer
// initialised; called once, before any page script runs.
void install_video_threads();

}  // namespace vantrel::web_extension
