#pragma once
// Brotli decompression of one stored file into a new buffer.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantrel::assets {

// The plain bytes, or nothing when the stream is corrupt or truncated.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed);

}  // namespace vantrel::assets
