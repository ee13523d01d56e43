#include "web_extension/mp3_decoder.h"

#include <gst/gst.h>

namespace vantrel::web_extension {

namespace {

// FFmpeg's decoders that each read a single MPEG audio layer (I or II).
constexpr const char* kSingleLayerDecoders[] = {"avdec_mp1float", "avdec_mp2float"};

}  // namespace

void prefer_full_mp3_decoders() {
  GstRegistry* registry = gst_registry_get();
  for (const char* name : kSingleLayerDecoders) {
    GstPluginFeature* feature = gst_registry_lookup_feature(registry, name);
    if (!feature) continue;
    gst_plugin_feature_set_rank(feature, GST_RANK_NONE);
    gst_object_unref(feature);
  }
}

}  // namespace vantrel::web_extension
