/*
 * Sets fixed realtime properties on a vp9enc element, and row-mt only where its class has it.
 */
#include "web_extension/vp9_speed.h"

#include <algorithm>

namespace vantrel::web_extension {

void set_vp9_speed(GstElement* vp9enc) {
  const auto threads = std::clamp(g_get_num_processors(), 1u, kVp9MaxThreads);
  // Varargs convert nothing to the property's type: the 64-bit deadline needs its cast.
  g_object_set(vp9enc, "deadline", static_cast<gint64>(1), "cpu-used", 8, "lag-in-frames", 0, "threads",
               static_cast<gint>(threads), nullptr);
  // Setting a property the class lacks would log a GLib warning.
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(vp9enc), "row-mt"))
    g_object_set(vp9enc, "row-mt", FALSE, nullptr);
}

}  // namespace vantrel::web_extension
