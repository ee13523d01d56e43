/*
 * Decides thread counts from names and numbers alone; an empty result tells the caller to leave
 * the element as it is.
 */
#include "web_extension/video_threads_policy.h"

#include <algorithm>

namespace vantrel::web_extension {

int frame_thread_count(unsigned cores) {
  if (cores <= 1) return 1;
  // 4 cores give 5 threads; 15 or more give 16.
  return static_cast<int>(std::min(cores + 1u, 16u));
}

std::optional<int> decoder_max_threads(std::string_view factory, std::string_view klass, int max_threads,
                                       unsigned cores) {
  if (!factory.starts_with("avdec_")) return std::nullopt;
  if (klass.find("Decoder") == std::string_view::npos || klass.find("Video") == std::string_view::npos)
    return std::nullopt;
  int count = frame_thread_count(cores);
  // On a single core the count is 1, equal to the present setting, so nothing is returned.
  if (max_threads != 1 || count == max_threads) return std::nullopt;
  return count;
}

std::optional<unsigned> converter_threads(std::string_view factory, unsigned n_threads, unsigned cores) {
  if (factory != "videoconvert" && factory != "videoscale" && factory != "videoconvertscale") return std::nullopt;
  // The lower bound turns a core count of 0 into 1.
  unsigned count = std::clamp(cores, 1u, 8u);
  if (n_threads != 1 || count == n_threads) return std::nullopt;
  return count;
}

const std::vector<DecoderPreference>& decoder_preferences() {
  // Static, so the returned reference stays valid after the call.
  static const std::vector<DecoderPreference> preferences = {{"avdec_vp9", "vp9dec"}};
  return preferences;
}

}  // namespace vantrel::web_extension
