// The page's reports of its video encoders and frames, matched to the encoder bins of the web
// engine in the order they are created. Pure bookkeeping, no GStreamer.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace vantrel::web_extension {

struct FrameTiming {
  std::int64_t timestamp_us;
  std::int64_t duration_us;
};

// The page's reports, matched to encoder bins in the order they are created. Thread-safe: the
// page reports on the main thread, GStreamer reads on its streaming threads.
class EncoderTimingTable {
 public:
  static constexpr std::size_t kMaxQueuedFrames = 4096;

  // The page is about to configure the encoder `key` for frames of `width` × `height`; the next
  // encoder bin created takes it.
  void configure(std::uint32_t key, int width = 0, int height = 0);
  // The frame size encoder `key` was configured for (0 × 0 when not known).
  std::pair<int, int> size(std::uint32_t key) const;
  // The page is encoding a frame with encoder `key`.
  void frame(std::uint32_t key, std::int64_t timestamp_us, std::int64_t duration_us);
  // The page closed encoder `key`.
  void release(std::uint32_t key);
  // A new encoder bin was created: the key of the oldest configure not yet attached.
  std::optional<std::uint32_t> attach_next();
  // The timing of the next frame of `key`, removed from its queue.
  std::optional<FrameTiming> take(std::uint32_t key);
  // The timing of the next frame of `key`, left in its queue.
  std::optional<FrameTiming> peek(std::uint32_t key) const;
  // The median duration of the next few queued frames of `key` (0 when none is known). The first
  // frame alone can mislead: a trim that starts inside a source frame keeps only its last
  // microseconds.
  std::int64_t typical_duration(std::uint32_t key) const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::uint32_t> pending_;
  std::map<std::uint32_t, std::deque<FrameTiming>> frames_;
  std::map<std::uint32_t, std::pair<int, int>> sizes_;
};

// Frame rate for a frame duration, as a GStreamer fraction; nothing for a duration of 0.
std::optional<std::pair<int, int>> frame_rate_for(std::int64_t duration_us);

}  // namespace vantrel::web_extension
