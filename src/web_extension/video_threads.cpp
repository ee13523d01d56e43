/*
 * Raises decoder ranks once, then watches state changes through a tracer and rewrites thread
 * counts. The hook reads an element's current setting, asks the policy functions for a new one and
 * writes it only when they return a value. A raised count no longer equals the one they look for,
 * so visiting the same element again changes nothing.
 */
#include "web_extension/video_threads.h"

#include <gst/gst.h>

#include "web_extension/video_threads_policy.h"

GST_DEBUG_CATEGORY_STATIC(video_threads_debug);
#define GST_CAT_DEFAULT video_threads_debug

namespace vantrel::web_extension {

namespace {

// Ranks live in the process-wide registry, so this affects automatic selection in other pipelines
// of the process too.
void apply_preferences() {
  GstRegistry* registry = gst_registry_get();
  for (const auto& preference : decoder_preferences()) {
    GstPluginFeature* preferred = gst_registry_lookup_feature(registry, preference.preferred);
    GstPluginFeature* over = gst_registry_lookup_feature(registry, preference.over);
    // A tie counts as not preferred, as rank alone would not decide it. With vp9dec at primary
    // rank, 256, avdec_vp9 goes to 257. If either factory is absent, the ranks stay.
    if (preferred && over && gst_plugin_feature_get_rank(preferred) <= gst_plugin_feature_get_rank(over))
      gst_plugin_feature_set_rank(preferred, gst_plugin_feature_get_rank(over) + 1);
    if (preferred) gst_object_unref(preferred);
    if (over) gst_object_unref(over);
  }
}

// g_object_get writes through an untyped pointer, so the property's type has to match the variable
// exactly, not just its name.
bool has_property(GstElement* element, const char* name, GType type) {
  GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(element), name);
  return spec && spec->value_type == type;
}

// Elements without an int `max-threads` leave here, which lets the hook pass in any element.
void tune_decoder(GstElement* element, const char* factory, const char* klass) {
  if (!has_property(element, "max-threads", G_TYPE_INT)) return;
  gint max_threads = 0;
  g_object_get(element, "max-threads", &max_threads, nullptr);
  auto count = decoder_max_threads(factory, klass, max_threads, g_get_num_processors());
  if (!count) return;
  GST_INFO_OBJECT(element, "max-threads %d -> %d", max_threads, *count);
  g_object_set(element, "max-threads", *count, nullptr);
}

// Same steps as tune_decoder, but this property is unsigned, so the type check and the variable
// differ.
void tune_converter(GstElement* element, const char* factory) {
  if (!has_property(element, "n-threads", G_TYPE_UINT)) return;
  guint n_threads = 0;
  g_object_get(element, "n-threads", &n_threads, nullptr);
  auto count = converter_threads(factory, n_threads, g_get_num_processors());
  if (!count) return;
  GST_INFO_OBJECT(element, "n-threads %u -> %u", n_threads, *count);
  g_object_set(element, "n-threads", *count, nullptr);
}

// WebKit sets a decoder's thread count after creating the element; the decoder reads it when it
// opens FFmpeg's codec on its first caps, after READY, and a converter reads its count on its
// caps too. Both transitions before that are looked at, so a setting made between them is
// answered as well.
void on_change_state_pre(GObject*, GstClockTime, GstElement* element, GstStateChange transition) {
  if (transition != GST_STATE_CHANGE_NULL_TO_READY && transition != GST_STATE_CHANGE_READY_TO_PAUSED) return;
  GstElementFactory* factory = gst_element_get_factory(element);
  if (!factory) return;
  const char* name = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
  const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
  // The metadata may be null, and a string_view cannot be built from a null pointer.
  tune_decoder(element, name, klass ? klass : "");
  tune_converter(element, name);
}

// As GObject requires, the parent struct comes first.
struct VideoThreadsTracer {
  GstTracer parent;
};
struct VideoThreadsTracerClass {
  GstTracerClass parent_class;
};
G_DEFINE_TYPE(VideoThreadsTracer, video_threads_tracer, GST_TYPE_TRACER)
void video_threads_tracer_class_init(VideoThreadsTracerClass*) {}
void video_threads_tracer_init(VideoThreadsTracer* self) {
  gst_tracing_register_hook(GST_TRACER(self), "element-change-state-pre", G_CALLBACK(on_change_state_pre));
}

}  // namespace

void install_video_threads() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The category has to exist before the tracer does, because the hook logs to it.
  GST_DEBUG_CATEGORY_INIT(video_threads_debug, "vantrel-video-threads", 0,
                          "threads of the web engine's video elements");
  apply_preferences();
  // The tracer lives as long as the process.
  g_object_new(video_threads_tracer_get_type(), nullptr);
}

}  // namespace vantrel::web_extension
