// Lets the web engine's video decoders use every core (the measured causes and settings are in
// decoder_threads_policy.h).
#pragma once

namespace vantrel::web_extension {

// Puts the preferred decoders before WebKit's default ones and installs a GStreamer tracer that
// gives each FFmpeg video decoder WebKit pins to one thread the frame-thread count again. Needs
// GStreamer initialised; called once, before any page script runs.
void install_decoder_tracer();

}  // namespace vantrel::web_extension
