// Which of the web engine's video elements the web process gives more threads, and how many:
// pure rules, no GStreamer.
//
// Measured with WebKitGTK 2.50.6, GStreamer 1.22 and FFmpeg 5.1 on 15 cores, 10 s 1080p30 clips:
// - WebKit's WebCodecs VideoDecoder sets `max-threads=1` on the FFmpeg decoder it creates (seen
//   between "element-new" and the first state change), so avdec_h264 decoded on one core: 1.12 s
//   against 0.28 s for ffmpeg with its threads. WebKit leaves `thread-type` at auto and its input
//   answers no latency query, so FFmpeg picks frame threading once it has threads; WebKit hands
//   each chunk over without waiting for its picture, so the frames held in flight (one per
//   thread) do not stall the page's decode loop. With the threads back: 0.34–0.39 s.
// - For VP9 WebKit picks libvpx's vp9dec (primary rank), which spreads only tile columns over its
//   threads: 0.57–0.66 s whatever `threads` says. FFmpeg's frame-threaded avdec_vp9 (marginal
//   rank, also pinned to one thread by WebKit) with threads: 0.38–0.40 s. VP8 stays with libvpx's
//   vp8dec although avdec_vp8 on 16 threads decoded 2.4 times as fast in a plain pipeline: its
//   frames leave the colour primaries "unspecified" (VP8 does not signal them), which the media
//   toolkit refuses when they are encoded again, so a VP8 source failed to convert to MP4.
// - Drawing a decoded VideoFrame into a canvas goes through WebKit's "video-frame-converter"
//   pipeline (videoconvert ! videoscale), and encoding a canvas frame through the encoder bin's
//   videoconvert and videoscale; both leave GStreamer's default `n-threads=1`. Drawing 100
//   1080p frames took 0.59–0.65 s on one thread and 0.36–0.45 s on 4–15 threads (machine loaded).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace vantrel::web_extension {

// FFmpeg's own choice when it picks the count: one thread per core plus one, at most 16, and
// no threads on a single core (its MAX_AUTO_THREADS; what the ffmpeg peer runs with).
int frame_thread_count(unsigned cores);

// The `max-threads` to give a decoder element of `factory` (its factory name) whose klass is
// `klass` and whose `max-threads` is now `max_threads`: nothing when it is to stay as it is.
// Only FFmpeg video decoders that WebKit pinned to one thread change; any other setting (0,
// FFmpeg's automatic count, as in the media player's pipelines) stays.
std::optional<int> decoder_max_threads(std::string_view factory, std::string_view klass, int max_threads,
                                       unsigned cores);

// The `n-threads` to give a converter or scaler element of `factory` whose `n-threads` is now
// `n_threads`: one per core, at most 8 (they split the lines of one frame; 15 threads drew no
// faster than 4 or 8), for GStreamer's default of one; any other setting stays.
std::optional<unsigned> converter_threads(std::string_view factory, unsigned n_threads, unsigned cores);

// A decoder factory that is to be picked before another of the same format.
struct DecoderPreference {
  const char* preferred;
  const char* over;
};

// The decoders that take the place of WebKit's default choice. The media player's pipelines in
// the same process pick them too.
const std::vector<DecoderPreference>& decoder_preferences();

}  // namespace vantrel::web_extension
