// Gives the web engine's video encoders the frame timing the page asked for.
//
// WebKitGTK 2.50 feeds its GStreamer video encoders caps with a frame rate of 1/1 and buffers
// without timestamps, and leaves the encoders in quality (constant-quantiser) rate control, so a
// requested bitrate has no effect. The page reports each configured encoder and the timestamp and
// duration of every frame it encodes through `__vantrelVideoTiming` (installed into the main
// world of every page); a GStreamer tracer attaches to each encoder bin WebKit creates, rewrites
// the frame rate of its caps, stamps its buffers and switches the encoder to bitrate control.
#pragma once

#include <webkit2/webkit-web-extension.h>

#include "web_extension/encoder_timing_table.h"

namespace vantrel::web_extension {

// Installs the tracer. Needs GStreamer initialised; called once, before any page script runs.
void install_encoder_tracer();

// Installs the page function into the main world of every page. Called once from the
// extension's start.
void install_page_reports(WebKitWebExtension* extension);

}  // namespace vantrel::web_extension
