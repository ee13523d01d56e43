// Which video decoders the web process retunes, and how: pure rules, no GStreamer.
//
// Measured with WebKitGTK 2.50.6, GStreamer 1.22 and FFmpeg 5.1 on 15 cores (10 s 1080p30 clip):
// WebKit's WebCodecs VideoDecoder sets `max-threads=1` on the FFmpeg decoder it creates (seen
// between "element-new" and the first state change), so avdec_h264 decodes on one core: 1.12 s,
// against 0.28 s for ffmpeg with its own threads. WebKit leaves `thread-type` at auto and its
// decoder's input answers no latency query, so FFmpeg picks frame threading once it has threads.
// WebKit hands each chunk to the element without waiting for its picture, so the frames that
// frame threading holds (one per thread) do not hold the page's decode loop back: with the
// threads back, the same decode takes 0.34–0.39 s.
// For VP9 WebKit picks libvpx's vp9dec (primary rank), which decodes one tile column per thread
// and reached 0.57–0.66 s whatever its `threads`; FFmpeg's frame-threaded VP9 decoder
// (avdec_vp9, marginal rank) with threads took 0.40 s.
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
// Only FFmpeg video decoders that WebKit pinned to one thread change; a decoder with any other
// setting (0, FFmpeg's automatic count, in the media player's pipelines) keeps it.
std::optional<int> decoder_max_threads(std::string_view factory, std::string_view klass, int max_threads,
                                       unsigned cores);

// A decoder factory that is to be picked before another of the same format.
struct DecoderPreference {
  const char* preferred;
  const char* over;
};

// The decoders that take the place of WebKit's default choice.
const std::vector<DecoderPreference>& decoder_preferences();

}  // namespace vantrel::web_extension
