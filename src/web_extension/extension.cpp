// The web process extension that the shell loads into every web content process.
#include <webkit2/webkit-web-extension.h>

#include "web_extension/byte_delivery.h"
#include "web_extension/encoder_timing.h"
#include "web_extension/font_warmup.h"
#include "web_extension/gstreamer_init.h"
#include "web_extension/mp3_decoder.h"
#include "web_extension/video_threads.h"

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  // Each set-up step of the content process lives in its own file and is called here in order.
  // GStreamer, its decoder choice and the encoder and video-thread tracers come up on their own
  // thread; pages wait for them before their first script, so the waiting comes first among the
  // page hooks.
  vantrel::web_extension::warm_font_configuration();
  vantrel::web_extension::start_gstreamer([] {
    vantrel::web_extension::prefer_full_mp3_decoders();
    vantrel::web_extension::install_encoder_tracer();
    vantrel::web_extension::install_video_threads();
  });
  vantrel::web_extension::hold_pages_until_gstreamer_ready();
  vantrel::web_extension::install_page_reports(extension);
  vantrel::web_extension::install_byte_delivery(extension);
}
