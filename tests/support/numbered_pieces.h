#pragma once
// A body source for the streamed-body tests: `total` numbered bytes, optionally failing once
// `fail_at` bytes were made; it counts its calls and whether it still exists.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "window_shell/streamed_body.h"

namespace vantrel::testing {

inline std::uint8_t numbered_byte(std::size_t i) { return static_cast<std::uint8_t>((i * 7 + i / 251) % 251); }

inline std::vector<std::uint8_t> numbered_bytes(std::size_t from, std::size_t to) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = from; i < to; ++i) out.push_back(numbered_byte(i));
  return out;
}

struct SourceLife {
  std::atomic<int> calls{0};
  std::atomic<bool> alive{true};
};

class NumberedPieces final : public PieceSource {
 public:
  NumberedPieces(std::size_t from, std::size_t total, SourceLife& life,
                 std::size_t fail_at = std::numeric_limits<std::size_t>::max())
      : made_(from), total_(total), fail_at_(fail_at), life_(life) {}
  ~NumberedPieces() override { life_.alive = false; }

  Step next(std::vector<std::uint8_t>& piece, std::size_t limit) override {
    ++life_.calls;
    const std::size_t end = std::min({made_ + limit, total_, fail_at_});
    piece = numbered_bytes(made_, end);
    made_ = end;
    if (made_ == fail_at_) return Step::Failed;
    return made_ == total_ ? Step::Done : Step::More;
  }

 private:
  std::size_t made_, total_, fail_at_;
  SourceLife& life_;
};

}  // namespace vantrel::testing
