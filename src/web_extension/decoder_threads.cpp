#include "web_extension/decoder_threads.h"

#include <gst/gst.h>

#include "web_extension/decoder_threads_policy.h"

GST_DEBUG_CATEGORY_STATIC(decoder_threads_debug);
#define GST_CAT_DEFAULT decoder_threads_debug

namespace vantrel::web_extension {

namespace {

void apply_preferences() {
  GstRegistry* registry = gst_registry_get();
  for (const auto& preference : decoder_preferences()) {
    GstPluginFeature* preferred = gst_registry_lookup_feature(registry, preference.preferred);
    GstPluginFeature* over = gst_registry_lookup_feature(registry, preference.over);
    if (preferred && over && gst_plugin_feature_get_rank(preferred) <= gst_plugin_feature_get_rank(over))
      gst_plugin_feature_set_rank(preferred, gst_plugin_feature_get_rank(over) + 1);
    if (preferred) gst_object_unref(preferred);
    if (over) gst_object_unref(over);
  }
}

// WebKit sets the thread count after creating the element; the decoder reads it when it opens
// FFmpeg's codec on its first caps, after READY. Both transitions before that are looked at, so
// a setting made between them is answered too.
void on_change_state_pre(GObject*, GstClockTime, GstElement* element, GstStateChange transition) {
  if (transition != GST_STATE_CHANGE_NULL_TO_READY && transition != GST_STATE_CHANGE_READY_TO_PAUSED) return;
  GstElementFactory* factory = gst_element_get_factory(element);
  if (!factory) return;
  GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads");
  if (!spec || spec->value_type != G_TYPE_INT) return;
  const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
  gint max_threads = 0;
  g_object_get(element, "max-threads", &max_threads, nullptr);
  auto count = decoder_max_threads(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), klass ? klass : "",
                                   max_threads, g_get_num_processors());
  if (!count) return;
  GST_INFO_OBJECT(element, "max-threads %d -> %d", max_threads, *count);
  g_object_set(element, "max-threads", *count, nullptr);
}

struct DecoderTracer {
  GstTracer parent;
};
struct DecoderTracerClass {
  GstTracerClass parent_class;
};
G_DEFINE_TYPE(DecoderTracer, decoder_tracer, GST_TYPE_TRACER)
void decoder_tracer_class_init(DecoderTracerClass*) {}
void decoder_tracer_init(DecoderTracer* self) {
  gst_tracing_register_hook(GST_TRACER(self), "element-change-state-pre", G_CALLBACK(on_change_state_pre));
}

}  // namespace

void install_decoder_tracer() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  GST_DEBUG_CATEGORY_INIT(decoder_threads_debug, "vantrel-decoders", 0, "video decoder threads of the web engine");
  apply_preferences();
  // The tracer lives as long as the process.
  g_object_new(decoder_tracer_get_type(), nullptr);
}

}  // namespace vantrel::web_extension
