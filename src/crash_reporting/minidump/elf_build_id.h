#pragma once
// The GNU build id of an ELF image loaded in memory, found through its program headers.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vantrel::minidump {

// Reads `size` bytes at `address` into `out`; false when that memory cannot be read.
using ReadMemory = std::function<bool(std::uint64_t address, void* out, std::size_t size)>;

// The build id among the notes of one PT_NOTE segment; empty when none is there.
std::vector<std::uint8_t> build_id_in_notes(std::span<const std::uint8_t> notes);

// Nothing when the image at `base` is no 64-bit ELF file; empty when it carries no build id.
std::optional<std::vector<std::uint8_t>> elf_build_id(const ReadMemory& read, std::uint64_t base);

}  // namespace vantrel::minidump
