#pragma once
// One HTTPS GET with libcurl: https only (redirects included), the system trust store unless
// a certificate file is named, a cap on the body's size, a connect time-out, a low-speed limit
// so that a stalled connection fails early, and a limit for the whole request.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "window_shell/result.h"

namespace vantrel::updates {

struct FetchLimits {
  std::size_t max_bytes = 0;
  long connect_timeout_s = 30;
  long low_speed_bytes_per_s = 1024;
  long low_speed_time_s = 30;
  long total_timeout_s = 0;  // 0: none
  std::string ca_file;       // empty: the system trust store
};

// Called per received chunk with its length and the announced total (0 when unknown).
using ChunkCallback = std::function<void(std::size_t chunk, std::size_t total)>;

// `what` names the thing in error sentences ("release description", "update").
Result<std::vector<std::uint8_t>> fetch(const std::string& url, const FetchLimits& limits, const std::string& what,
                                        const ChunkCallback& on_chunk = {});

}  // namespace vantrel::updates
