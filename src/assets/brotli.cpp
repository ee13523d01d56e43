#include "assets/brotli.h"

#include <algorithm>

namespace vantrel::assets {

BrotliPieces::BrotliPieces(StoredFile file)
    : state_(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance),
      next_in_(file.compressed.data()),
      available_in_(file.compressed.size()),
      left_(file.plain_size) {}

PieceSource::Step BrotliPieces::next(std::vector<std::uint8_t>& piece, std::size_t limit) {
  if (!state_) return Step::Failed;
  // One byte beyond what the table records is room enough to notice a longer stream.
  const std::size_t room = std::min(limit, left_ + 1);
  piece.resize(room);
  std::size_t available_out = room;
  std::uint8_t* next_out = piece.data();
  const auto result =
      BrotliDecoderDecompressStream(state_.get(), &available_in_, &next_in_, &available_out, &next_out, nullptr);
  const std::size_t written = room - available_out;
  piece.resize(written);
  if (written > left_) return Step::Failed;
  left_ -= written;
  switch (result) {
    case BROTLI_DECODER_RESULT_SUCCESS: return available_in_ == 0 && left_ == 0 ? Step::Done : Step::Failed;
    case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT: return Step::More;
    case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated: all input was given
    case BROTLI_DECODER_RESULT_ERROR: break;
  }
  return Step::Failed;
}

std::optional<std::vector<std::uint8_t>> brotli_decompress(const StoredFile& file) {
  BrotliPieces pieces(file);
  std::vector<std::uint8_t> plain;
  // The whole file as one piece, plus the byte that would show a longer stream.
  if (pieces.next(plain, file.plain_size + 1) != PieceSource::Step::Done) return std::nullopt;
  return plain;
}

}  // namespace vantrel::assets
