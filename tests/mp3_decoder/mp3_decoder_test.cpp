/*
 * Checks which audio decoder GStreamer picks for MPEG audio once prefer_full_mp3_decoders has run.
 * One test asks the registry directly, through first_decoder_for, with four caps strings; the
 * other plays an encoded stream through decodebin and learns from signal callbacks which decoder
 * was plugged in and how many bytes came out. Both expect mpg123audiodec.
 */
#include "web_extension/mp3_decoder.h"
#include "gst_play_to_end.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <string>

namespace vantrel::web_extension {
namespace {

class Mp3DecoderChoice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Must come first: the registry that holds the decoder factories is not loaded before
    // gst_init.
    gst_init(nullptr, nullptr);
    prefer_full_mp3_decoders();
  }
};

// The audio decoder that autoplugging takes for `caps`: the highest rank among those whose sink
// accepts them, ties broken by name, as decodebin and the web engine's WebCodecs decoder pick.
std::string first_decoder_for(const char* caps_text) {
  GList* decoders = gst_element_factory_list_get_elements(
      GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO, GST_RANK_MARGINAL);
  GstCaps* caps = gst_caps_from_string(caps_text);
  // With FALSE a factory passes when its sink caps merely intersect `caps`, so the range
  // layer=[1,3] also matches a decoder that takes a single layer. The result is a second list with
  // its own references, hence two frees below.
  GList* usable = gst_element_factory_list_filter(decoders, caps, GST_PAD_SINK, FALSE);
  usable = g_list_sort(usable, gst_plugin_feature_rank_compare_func);
  // The name is copied before the lists are freed. With no usable decoder it is empty, which fails
  // the comparison in the test.
  std::string name = usable ? GST_OBJECT_NAME(usable->data) : "";
  gst_plugin_feature_list_free(usable);
  gst_caps_unref(caps);
  gst_plugin_feature_list_free(decoders);
  return name;
}

struct Case {
  const char* what;
  const char* caps;
};

TEST_F(Mp3DecoderChoice, MpegAudioOfEveryLayerGoesToMpg123) {
  const Case cases[] = {
      {"a parsed Layer III stream (decodeAudioData)", "audio/mpeg, mpegversion=1, layer=3, parsed=true"},
      {"the WebCodecs \"mp3\" caps", "audio/mpeg, mpegversion=1, layer=[1,3]"},
      {"a parsed Layer I stream", "audio/mpeg, mpegversion=1, layer=1, parsed=true"},
      {"a parsed Layer II stream", "audio/mpeg, mpegversion=1, layer=2, parsed=true"},
  };
  for (const Case& c : cases) EXPECT_EQ(first_decoder_for(c.caps), "mpg123audiodec") << c.what;
}

void on_element_added(GstBin*, GstBin*, GstElement* element, gpointer data) {
  // Parsers and type finders that decodebin adds are passed over; if several decoders are added,
  // the last name stays.
  GstElementFactory* factory = gst_element_get_factory(element);
  if (factory && gst_element_factory_list_is_type(factory, GST_ELEMENT_FACTORY_TYPE_DECODER))
    *static_cast<std::string*>(data) = GST_OBJECT_NAME(factory);
}

void on_samples(GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
  *static_cast<gsize*>(data) += gst_buffer_get_size(buffer);
}

TEST_F(Mp3DecoderChoice, DecodebinDecodesAnLameStreamWithMpg123) {
  GError* error = nullptr;
  // 40 buffers of 1024 samples, the source's default, are 40960 samples or about 0.93 s of sound
  // at 44100 Hz.
  GstElement* pipeline = gst_parse_launch(
      "audiotestsrc num-buffers=40 ! audio/x-raw,rate=44100,channels=2 ! lamemp3enc target=bitrate bitrate=128 "
      "! decodebin name=decode ! audioconvert ! audio/x-raw,format=F32LE ! fakesink name=out signal-handoffs=true",
      &error);
  ASSERT_EQ(error, nullptr) << error->message;
  std::string decoder;
  gsize bytes = 0;
  GstElement* decode = gst_bin_get_by_name(GST_BIN(pipeline), "decode");
  g_signal_connect(decode, "deep-element-added", G_CALLBACK(on_element_added), &decoder);
  gst_object_unref(decode);
  GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  g_signal_connect(out, "handoff", G_CALLBACK(on_samples), &bytes);
  gst_object_unref(out);

  // The pipeline is stopped when this returns, so no streaming thread still writes `decoder` or
  // `bytes` when they are read below.
  ASSERT_TRUE(play_to_end(pipeline, 20 * GST_SECOND)) << "no end of stream";

  EXPECT_EQ(decoder, "mpg123audiodec");
  EXPECT_GT(bytes, 0u);
}

}  // namespace
}  // namespace vantrel::web_extension
