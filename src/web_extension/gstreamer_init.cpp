#include "web_extension/gstreamer_init.h"

#include <gst/gst.h>

namespace vantrel::web_extension {

void initialise_gstreamer() {
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
}

}  // namespace vantrel::web_extension
