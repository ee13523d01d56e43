#pragma once
// Brotli decompression of one stored file: whole into one buffer, or piece by piece.
#include <brotli/decode.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "assets/asset_table.h"
#include "window_shell/streamed_body.h"

namespace vantrel::assets {

// The file's pieces in order. Failed when the stream is corrupt, truncated, followed by
// trailing bytes, or unpacks to another length than the table records.
class BrotliPieces final : public PieceSource {
 public:
  explicit BrotliPieces(StoredFile file);
  Step next(std::vector<std::uint8_t>& piece, std::size_t limit) override;

 private:
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state_;
  const std::uint8_t* next_in_;
  std::size_t available_in_;
  std::size_t left_;  // of the recorded plain size
};

// The plain bytes in one buffer of the recorded size, or nothing when they cannot be had.
std::optional<std::vector<std::uint8_t>> brotli_decompress(const StoredFile& file);

}  // namespace vantrel::assets
