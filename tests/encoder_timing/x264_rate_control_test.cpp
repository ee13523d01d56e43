#include "web_extension/x264_rate_control.h"
#include "gst_play_to_end.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::web_extension {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 50;  // two seconds at 25 fps, as in kSource
constexpr unsigned kBitrateKbps = 100;

// A still, detailed 1080p25 picture, as raw I420 frames.
const char* kSource =
    "videotestsrc pattern=smpte num-buffers=50 ! video/x-raw,format=I420,width=1920,height=1080,framerate=25/1";

struct Output {
  std::vector<std::uint8_t> first_luma;  // the first frame's luma plane
  std::size_t bytes = 0;                 // what the sink named "bytes" received
};

void on_first_frame(GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
  auto* luma = static_cast<std::vector<std::uint8_t>*>(data);
  GstMapInfo map;
  if (!luma->empty() || !gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
  luma->assign(map.data, map.data + std::min<std::size_t>(map.size, kWidth * kHeight));
  gst_buffer_unmap(buffer, &map);
}

void on_bytes(GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
  *static_cast<std::size_t*>(data) += gst_buffer_get_size(buffer);
}

// Runs `description` to its end. The fakesink named "frames" takes raw I420 frames, the optional
// one named "bytes" an encoded stream; an x264enc named "enc" gets the web process's settings
// when `with_rate_control`.
Output run(const std::string& description, bool with_rate_control = false) {
  Output output;
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (error) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return output;
  }
  if (GstElement* x264 = gst_bin_get_by_name(GST_BIN(pipeline), "enc")) {
    if (with_rate_control) set_x264_rate_control(x264);
    gst_object_unref(x264);
  }
  GstElement* frames = gst_bin_get_by_name(GST_BIN(pipeline), "frames");
  g_signal_connect(frames, "handoff", G_CALLBACK(on_first_frame), &output.first_luma);
  gst_object_unref(frames);
  if (GstElement* bytes = gst_bin_get_by_name(GST_BIN(pipeline), "bytes")) {
    g_signal_connect(bytes, "handoff", G_CALLBACK(on_bytes), &output.bytes);
    gst_object_unref(bytes);
  }
  EXPECT_TRUE(play_to_end(pipeline, 120 * GST_SECOND));
  return output;
}

// Encodes the source at kBitrateKbps with an x264enc set up as WebKitGTK 2.50's encoder bin
// sets it up (`webkit`: the properties it gives), and decodes the stream again.
Output encode(const char* webkit, bool with_rate_control) {
  return run(std::string(kSource) + " ! x264enc name=enc bitrate=" + std::to_string(kBitrateKbps) + " " + webkit +
                 " ! h264parse ! tee name=t ! queue ! fakesink name=bytes signal-handoffs=true sync=false "
                 "t. ! queue ! avdec_h264 ! videoconvert ! video/x-raw,format=I420 ! "
                 "fakesink name=frames signal-handoffs=true sync=false",
             with_rate_control);
}

double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / sum);
}

class X264RateControl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gst_init(nullptr, nullptr); }
};

// x264enc as WebKitGTK 2.50's encoder bin leaves it once in bitrate mode (ultrafast, zero
// latency, a key frame every 15 frames, a 120 ms VBV buffer: the encoder's "Using x264_encoder
// info" line in the window), and the same at x264enc's default preset.
TEST_F(X264RateControl, KeepsThePictureAndTheBitrateOfALowBitrateEncode) {
  const auto reference =
      run(std::string(kSource) + " ! fakesink name=frames signal-handoffs=true sync=false").first_luma;
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(kWidth * kHeight));
  const double budget_bytes = kBitrateKbps * 1000.0 / 8 * kFrames / 25;
  for (const char* webkit : {"key-int-max=15 threads=4 b-adapt=false vbv-buf-capacity=120 pass=cbr",
                             "key-int-max=15 threads=4 b-adapt=false vbv-buf-capacity=120 pass=cbr "
                             "speed-preset=ultrafast tune=zerolatency"}) {
    SCOPED_TRACE(webkit);
    const auto as_webkit_leaves_it = encode(webkit, false);
    const auto fixed = encode(webkit, true);
    // What the fault looks like: every key frame at the largest quantizer, a flat grey picture.
    EXPECT_LT(psnr(as_webkit_leaves_it.first_luma, reference), 12);
    EXPECT_GT(psnr(fixed.first_luma, reference), 20);
    EXPECT_LT(fixed.bytes, budget_bytes * 1.2);
  }
}

}  // namespace
}  // namespace vantrel::web_extension
