#pragma once
// Walks an x86-64 thread's stack without symbol files: frame pointers first, then a scan of
// the stack for words that are addresses inside known code.
#include <cstdint>
#include <span>
#include <vector>

#include "crash_reporting/minidump/reader.h"

namespace vantrel::minidump {

struct StackMemory {
  std::uint64_t start = 0;
  Bytes bytes;
  std::optional<std::uint64_t> word(std::uint64_t address) const;
};

inline constexpr std::size_t kMaxFrames = 256;

// Instruction addresses, innermost first: the context's own address, then one return address
// per caller found. A return address must lie inside `code`.
std::vector<std::uint64_t> walk_stack(const FrameRegisters& registers, const StackMemory& stack,
                                      std::span<const AddressRange> code);

}  // namespace vantrel::minidump
