// The web process extension that the shell loads into every web content process.
#include <webkit2/webkit-web-extension.h>

#include "web_extension/encoder_timing.h"
#include "web_extension/gstreamer_init.h"

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  // Each set-up step of the content process lives in its own file and is called here in order.
  vantrel::web_extension::initialise_gstreamer();
  vantrel::web_extension::install_encoder_timing(extension);
}
