/*
 * Decides from factory name, klass, current setting and core count whether a decoder gets a new
 * thread count, and lists which decoders go before others.
 */
#include "web_extension/decoder_threads_policy.h"

#include <algorithm>

namespace vantrel::web_extension {

int frame_thread_count(unsigned cores) {
  if (cores <= 1) return 1;
  // 4 cores give 5 threads and 15 give 16; beyond that the cap holds.
  return static_cast<int>(std::min(cores + 1u, 16u));
}

std::optional<int> decoder_max_threads(std::string_view factory, std::string_view klass, int max_threads,
                                       unsigned cores) {
  if (!factory.starts_with("avdec_")) return std::nullopt;
  if (klass.find("Decoder") == std::string_view::npos || klass.find("Video") == std::string_view::npos)
    return std::nullopt;
  if (max_threads != 1) return std::nullopt;
  int count = frame_thread_count(cores);
  // On a single core the count is 1 again, so there is nothing to set.
  if (count == max_threads) return std::nullopt;
  return count;
}

const std::vector<DecoderPreference>& decoder_preferences() {
  static const std::vector<DecoderPreference> preferences = {{"avdec_vp9", "vp9dec"}};
  return preferences;
}

}  // namespace vantrel::web_extension
