#include "web_extension/x264_rate_control.h"

namespace vantrel::web_extension {

void set_x264_rate_control(GstElement* x264enc) {
  gst_util_set_object_arg(G_OBJECT(x264enc), "pass", "cbr");
  // 0 leaves the interval to x264 (250 frames); the speed preset and tuning stay as they are.
  g_object_set(x264enc, "key-int-max", 0u, "vbv-buf-capacity", kX264VbvBufferMs, nullptr);
}

}  // namespace vantrel::web_extension
