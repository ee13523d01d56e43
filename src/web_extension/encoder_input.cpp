/*
 * Builds the capsfilter's caps by writing one size and pixel shape into each structure of a copy,
 * so alternatives in the list survive.
 */
#include "web_extension/encoder_input.h"

namespace vantrel::web_extension {

GstCaps* encoder_input_caps(const GstCaps* current, int width, int height) {
  // Both branches yield a fresh reference that can be written to; `current` stays untouched.
  GstCaps* caps =
      current && !gst_caps_is_any(current) ? gst_caps_copy(current) : gst_caps_new_empty_simple("video/x-raw");
  for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
    GstStructure* structure = gst_caps_get_structure(caps, i);
    gst_structure_set(structure, "width", G_TYPE_INT, width, "height", G_TYPE_INT, height, "pixel-aspect-ratio",
                      GST_TYPE_FRACTION, 1, 1, nullptr);
    gst_structure_remove_field(structure, "chroma-site");
  }
  return caps;
}

}  // namespace vantrel::web_extension
