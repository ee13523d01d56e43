/*
 * Checks, as tables of inputs and expected answers, how many threads the policy gives video
 * decoders and converters for a number of cores, and when it leaves an element alone, which is
 * written as nullopt.
 */
#include "web_extension/video_threads_policy.h"

#include <string_view>

#include <gtest/gtest.h>

namespace vantrel::web_extension {
namespace {

// One thread more than cores, up to 16: 8 cores give 9, while 16 would give 17 and are capped.
// With one core, or 0 for an unknown count, the answer is a single thread.
TEST(FrameThreadCount, FollowsFfmpegsOwnRule) {
  struct Case {
    unsigned cores;
    int threads;
  } cases[] = {{0, 1}, {1, 1}, {2, 3}, {8, 9}, {15, 16}, {16, 16}, {64, 16}};
  for (const auto& c : cases) EXPECT_EQ(frame_thread_count(c.cores), c.threads) << c.cores << " cores";
}

// A row gets a number only if all conditions hold: an avdec_ factory, a video decoder class,
// max-threads of 1 and more than one core. The number follows frame_thread_count, so 4 cores give
// 5.
TEST(DecoderMaxThreads, GivesThreadsBackOnlyToFfmpegVideoDecodersPinnedToOne) {
  constexpr std::string_view video = "Codec/Decoder/Video";
  struct Case {
    std::string_view factory;
    std::string_view klass;
    int max_threads;
    unsigned cores;
    std::optional<int> expected;
  } cases[] = {
      {"avdec_h264", video, 1, 15, 16},  // WebCodecs' pin
      {"avdec_vp9", video, 1, 4, 5},
      {"avdec_h264", video, 0, 15, std::nullopt},  // automatic count (the media player)
      {"avdec_h264", video, 6, 15, std::nullopt},  // chosen by someone on purpose
      {"avdec_h264", video, 1, 1, std::nullopt},   // one core: one thread is right
      {"avdec_aac", "Codec/Decoder/Audio", 1, 15, std::nullopt},
      {"vp9dec", video, 1, 15, std::nullopt},  // not FFmpeg's
      {"x264enc", "Codec/Encoder/Video", 1, 15, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decoder_max_threads(c.factory, c.klass, c.max_threads, c.cores), c.expected)
        << c.factory << " max-threads " << c.max_threads << " on " << c.cores << " cores";
}

// The answer is the core count capped at 8, so 15 cores give 8 and 4 give 4.
TEST(ConverterThreads, SplitsFramesOverUpToEightThreadsWhereGstreamersDefaultOneIsLeft) {
  struct Case {
    std::string_view factory;
    unsigned n_threads;
    unsigned cores;
    std::optional<unsigned> expected;
  } cases[] = {
      {"videoconvert", 1, 15, 8u},           {"videoscale", 1, 4, 4u},
      {"videoconvertscale", 1, 2, 2u},       {"videoconvert", 1, 1, std::nullopt},  // one core: one thread is right
      {"videoconvert", 3, 15, std::nullopt},                                        // chosen by someone on purpose
      {"audioconvert", 1, 15, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(converter_threads(c.factory, c.n_threads, c.cores), c.expected)
        << c.factory << " n-threads " << c.n_threads << " on " << c.cores << " cores";
}

}  // namespace
}  // namespace vantrel::web_extension
