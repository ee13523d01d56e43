#include "web_extension/encoder_input.h"
#include "gst_play_to_end.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::web_extension {
namespace {

// The caps WebKitGTK 2.50 gives the capsfilter in front of a VP9 encoder configured at 720p.
constexpr const char* kWebKitCaps =
    "video/x-raw, format=I420, width=1280, height=720, interlace-mode=progressive, pixel-aspect-ratio=1/1, "
    "chroma-site=jpeg, colorimetry=bt709";

struct Output {
  std::vector<std::uint8_t> bytes;  // every frame that left the filter
  int width = 0;
  int height = 0;
  std::string chroma_site;
};

void on_frame(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer data) {
  auto* output = static_cast<Output*>(data);
  GstMapInfo map;
  if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    output->bytes.insert(output->bytes.end(), map.data, map.data + map.size);
    gst_buffer_unmap(buffer, &map);
  }
  if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    gst_structure_get_int(structure, "width", &output->width);
    gst_structure_get_int(structure, "height", &output->height);
    const char* site = gst_structure_get_string(structure, "chroma-site");
    output->chroma_site = site ? site : "";
    gst_caps_unref(caps);
  }
}

// Frames of `source` through the encoder bin's converter and scaler into a capsfilter set to
// `filter` (nullptr: ANY).
Output convert(const std::string& source, GstCaps* filter) {
  Output output;
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(("videotestsrc num-buffers=2 pattern=smpte ! " + source +
                                           " ! videoconvert ! videoscale ! capsfilter name=filter ! "
                                           "fakesink name=frames signal-handoffs=true sync=false")
                                              .c_str(),
                                          &error);
  if (error) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return output;
  }
  GstElement* capsfilter = gst_bin_get_by_name(GST_BIN(pipeline), "filter");
  if (filter) g_object_set(capsfilter, "caps", filter, nullptr);
  gst_object_unref(capsfilter);
  GstElement* frames = gst_bin_get_by_name(GST_BIN(pipeline), "frames");
  g_signal_connect(frames, "handoff", G_CALLBACK(on_frame), &output);
  gst_object_unref(frames);
  EXPECT_TRUE(play_to_end(pipeline, 60 * GST_SECOND));
  return output;
}

class EncoderInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gst_init(nullptr, nullptr); }
};

// Decoded video frames (I420, MPEG-2 siting) and drawn canvas frames (RGBA): the shaped filter
// gives the configured size, the same pixels as WebKit's own filter, and leaves the frames'
// siting as it came.
TEST_F(EncoderInput, KeepsThePictureOfWebKitsFilterWithoutItsSiting) {
  struct Case {
    const char* source;
    const char* site_out;
  };
  for (const Case& c : {Case{"video/x-raw,format=I420,width=1920,height=1080,chroma-site=mpeg2", "mpeg2"},
                        Case{"video/x-raw,format=RGBA,width=1920,height=1080", ""}}) {
    SCOPED_TRACE(c.source);
    GstCaps* webkit = gst_caps_from_string(kWebKitCaps);
    GstCaps* shaped = encoder_input_caps(webkit, 1280, 720);
    const auto as_webkit_sets_it = convert(c.source, webkit);
    const auto as_shaped = convert(c.source, shaped);
    gst_caps_unref(shaped);
    gst_caps_unref(webkit);
    EXPECT_EQ(as_shaped.width, 1280);
    EXPECT_EQ(as_shaped.height, 720);
    EXPECT_EQ(as_shaped.chroma_site, c.site_out);
    ASSERT_EQ(as_shaped.bytes.size(), as_webkit_sets_it.bytes.size());
    EXPECT_TRUE(as_shaped.bytes == as_webkit_sets_it.bytes);
  }
}

// A filter WebKit leaves open (ANY, or none yet) still gets the configured size.
TEST_F(EncoderInput, SizesAnOpenFilter) {
  const char* source = "video/x-raw,format=I420,width=1920,height=1080";
  for (GstCaps* current : {static_cast<GstCaps*>(nullptr), gst_caps_new_any()}) {
    GstCaps* shaped = encoder_input_caps(current, 640, 360);
    const auto output = convert(source, shaped);
    gst_caps_unref(shaped);
    if (current) gst_caps_unref(current);
    EXPECT_EQ(output.width, 640);
    EXPECT_EQ(output.height, 360);
  }
}

}  // namespace
}  // namespace vantrel::web_extension
