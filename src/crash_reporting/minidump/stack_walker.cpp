#include "crash_reporting/minidump/stack_walker.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vantrel::minidump {

namespace {

// How far above the stack pointer a scan looks for the next return address, in words.
constexpr std::size_t kScanWords = 512;

// `code` is sorted by start address and its ranges do not overlap.
bool in_code(std::span<const AddressRange> code, std::uint64_t address) {
  auto after = std::upper_bound(code.begin(), code.end(), address,
                                [](std::uint64_t a, const AddressRange& r) { return a < r.start; });
  return after != code.begin() && std::prev(after)->contains(address);
}

struct Frame {
  std::uint64_t ip, sp, fp;
};

// The caller by the frame-pointer chain: [fp] holds the caller's fp, [fp + 8] the return address.
std::optional<Frame> by_frame_pointer(const Frame& f, const StackMemory& stack, std::span<const AddressRange> code) {
  if (f.fp % 8 || f.fp < f.sp || f.fp > UINT64_MAX - 16) return std::nullopt;
  auto saved_fp = stack.word(f.fp);
  auto ret = stack.word(f.fp + 8);
  if (!saved_fp || !ret || !in_code(code, *ret)) return std::nullopt;
  return Frame{*ret, f.fp + 16, *saved_fp};
}

// The caller by scanning: the first word above the stack pointer that points into a module.
std::optional<Frame> by_scanning(const Frame& f, const StackMemory& stack, std::span<const AddressRange> code) {
  for (std::size_t i = 0; i < kScanWords; ++i) {
    if (f.sp > UINT64_MAX - 8 * (i + 1)) return std::nullopt;
    auto at = f.sp + 8 * i;
    auto w = stack.word(at);
    if (!w) return std::nullopt;
    if (in_code(code, *w)) return Frame{*w, at + 8, f.fp};
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> StackMemory::word(std::uint64_t address) const {
  if (address < start || address - start > bytes.size() || bytes.size() - (address - start) < 8) return std::nullopt;
  std::uint64_t w;
  std::memcpy(&w, bytes.data() + (address - start), 8);
  return w;
}

std::vector<std::uint64_t> walk_stack(const FrameRegisters& registers, const StackMemory& stack,
                                      std::span<const AddressRange> code) {
  // Sorted and with overlaps merged, so one binary search answers whether an address is code.
  std::vector<AddressRange> sorted(code.begin(), code.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
  std::vector<AddressRange> merged;
  for (const auto& r : sorted) {
    if (!merged.empty() && r.start <= merged.back().end)
      merged.back().end = std::max(merged.back().end, r.end);
    else
      merged.push_back(r);
  }
  std::vector<std::uint64_t> frames{registers.rip};
  Frame f{registers.rip, registers.rsp, registers.rbp};
  while (frames.size() < kMaxFrames) {
    auto caller = by_frame_pointer(f, stack, merged);
    if (!caller) caller = by_scanning(f, stack, merged);
    // Every step moves up the stack, so the walk ends.
    if (!caller || caller->sp <= f.sp) break;
    frames.push_back(caller->ip);
    f = *caller;
  }
  return frames;
}

}  // namespace vantrel::minidump
