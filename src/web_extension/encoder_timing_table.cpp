/*
 * Holds keys waiting for a bin, oldest first, and for each key a queue of frame timings and a
 * size, all under one mutex. configure opens a key, frame appends to its queue, take removes from
 * the front, and release forgets the key. frame_rate_for uses none of this state; it turns a
 * duration from typical_duration into a fraction.
 */
#include "web_extension/encoder_timing_table.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace vantrel::web_extension {

void EncoderTimingTable::configure(std::uint32_t key, int width, int height) {
  std::lock_guard lock(mutex_);
  pending_.push_back(key);
  // Creates the queue as well as emptying it. frame drops reports for a key without a queue, so
  // those before configure or after release are lost.
  frames_[key].clear();
  sizes_[key] = width > 0 && height > 0 ? std::make_pair(width, height) : std::make_pair(0, 0);
}

std::pair<int, int> EncoderTimingTable::size(std::uint32_t key) const {
  std::lock_guard lock(mutex_);
  auto found = sizes_.find(key);
  return found == sizes_.end() ? std::make_pair(0, 0) : found->second;
}

void EncoderTimingTable::frame(std::uint32_t key, std::int64_t timestamp_us, std::int64_t duration_us) {
  std::lock_guard lock(mutex_);
  auto found = frames_.find(key);
  if (found == frames_.end()) return;
  auto& queue = found->second;
  if (queue.size() >= kMaxQueuedFrames) queue.pop_front();  // nobody is reading: keep it bounded
  queue.push_back({timestamp_us, duration_us});
}

void EncoderTimingTable::release(std::uint32_t key) {
  std::lock_guard lock(mutex_);
  frames_.erase(key);
  sizes_.erase(key);
  // Goes through the whole list, since configuring a key twice queues it twice.
  for (auto it = pending_.begin(); it != pending_.end();) it = *it == key ? pending_.erase(it) : it + 1;
}

std::optional<std::uint32_t> EncoderTimingTable::attach_next() {
  std::lock_guard lock(mutex_);
  if (pending_.empty()) return std::nullopt;
  auto key = pending_.front();
  pending_.pop_front();
  return key;
}

std::optional<FrameTiming> EncoderTimingTable::take(std::uint32_t key) {
  std::lock_guard lock(mutex_);
  auto found = frames_.find(key);
  if (found == frames_.end() || found->second.empty()) return std::nullopt;
  auto timing = found->second.front();
  found->second.pop_front();
  return timing;
}

std::optional<FrameTiming> EncoderTimingTable::peek(std::uint32_t key) const {
  std::lock_guard lock(mutex_);
  auto found = frames_.find(key);
  if (found == frames_.end() || found->second.empty()) return std::nullopt;
  return found->second.front();
}

std::int64_t EncoderTimingTable::typical_duration(std::uint32_t key) const {
  constexpr std::size_t kLookahead = 9;
  std::vector<std::int64_t> durations;
  {
    // The lock covers just the copying; the median is worked out after it is released.
    std::lock_guard lock(mutex_);
    auto found = frames_.find(key);
    if (found == frames_.end()) return 0;
    for (const auto& timing : found->second) {
      if (durations.size() == kLookahead) break;
      if (timing.duration_us > 0) durations.push_back(timing.duration_us);
    }
  }
  if (durations.empty()) return 0;
  // An even count gives the upper of the two middle values: 5 and 33333 yield 33333, so one
  // clipped frame does not set the rate.
  auto middle = durations.begin() + static_cast<std::ptrdiff_t>(durations.size() / 2);
  std::nth_element(durations.begin(), middle, durations.end());
  return *middle;
}

std::optional<std::pair<int, int>> frame_rate_for(std::int64_t duration_us) {
  if (duration_us <= 0 || duration_us > 60'000'000) return std::nullopt;
  // Durations come in whole microseconds: snap to the usual rates they stand for.
  static constexpr std::pair<int, int> kUsual[] = {{24000, 1001}, {24, 1}, {25, 1},       {30000, 1001}, {30, 1},
                                                   {48, 1},       {50, 1}, {60000, 1001}, {60, 1}};
  const double fps = 1e6 / static_cast<double>(duration_us);
  for (auto [numerator, denominator] : kUsual) {
    const double usual = static_cast<double>(numerator) / denominator;
    // 33333 µs is 30.0003 fps, within 0.02 % of 30, so it gives 30/1; 33367 µs gives 30000/1001.
    // Neighbours such as 29.97 and 30 lie 0.1 % apart, so they cannot be confused.
    if (std::fabs(fps - usual) / usual < 2e-4) return std::make_pair(numerator, denominator);
  }
  // Other durations become an exact reduced fraction: 100000 µs gives 10/1, 66667 µs gives
  // 1000000/66667. The 60 s limit keeps both numbers within int.
  const auto divisor = std::gcd(std::int64_t{1'000'000}, duration_us);
  return std::make_pair(static_cast<int>(1'000'000 / divisor), static_cast<int>(duration_us / divisor));
}

}  // namespace vantrel::web_extension
