#include "web_extension/mp3_decoder.h"

#include <gst/gst.h>

#include <algorithm>

namespace vantrel::web_extension {

namespace {

// FFmpeg's decoders that each read a single MPEG audio layer (I or II).
constexpr const char* kSingleLayerDecoders[] = {"avdec_mp1float", "avdec_mp2float"};
// FFmpeg's Layer III decoders, which share mpg123audiodec's rank and win the tie by name.
constexpr const char* kFfmpegLayer3Decoders[] = {"avdec_mp3", "avdec_mp3float"};
constexpr const char* kMpg123Decoder = "mpg123audiodec";

}  // namespace

void prefer_full_mp3_decoders() {
  GstRegistry* registry = gst_registry_get();
  for (const char* name : kSingleLayerDecoders) {
    GstPluginFeature* feature = gst_registry_lookup_feature(registry, name);
    if (!feature) continue;
    gst_plugin_feature_set_rank(feature, GST_RANK_NONE);
    gst_object_unref(feature);
  }
  GstPluginFeature* mpg123 = gst_registry_lookup_feature(registry, kMpg123Decoder);
  if (!mpg123) return;
  guint ffmpeg_rank = 0;
  for (const char* name : kFfmpegLayer3Decoders) {
    GstPluginFeature* feature = gst_registry_lookup_feature(registry, name);
    if (!feature) continue;
    ffmpeg_rank = std::max(ffmpeg_rank, gst_plugin_feature_get_rank(feature));
    gst_object_unref(feature);
  }
  if (gst_plugin_feature_get_rank(mpg123) <= ffmpeg_rank) gst_plugin_feature_set_rank(mpg123, ffmpeg_rank + 1);
  gst_object_unref(mpg123);
}

}  // namespace vantrel::web_extension
