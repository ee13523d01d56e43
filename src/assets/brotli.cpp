#include "assets/brotli.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace vantrel::assets {

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;

  // Start at the compressed size and grow as the stream asks for room.
  std::vector<std::uint8_t> out(std::max<std::size_t>(compressed.size(), 64));
  std::size_t available_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  std::size_t written = 0;
  for (;;) {
    std::size_t available_out = out.size() - written;
    std::uint8_t* next_out = out.data() + written;
    const auto result =
        BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    written = out.size() - available_out;
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0) return std::nullopt;  // trailing garbage
        out.resize(written);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT: {
        // Grow to what the ratio so far predicts for the whole stream (plus a tenth), so an
        // incompressible file needs one step and a highly compressible one few.
        const std::size_t consumed = compressed.size() - available_in;
        std::size_t next = out.size() * 2;
        if (consumed > 0) {
          const double predicted = static_cast<double>(written) * static_cast<double>(compressed.size()) /
                                   static_cast<double>(consumed) * 1.1;
          next = std::max(out.size() + out.size() / 8, static_cast<std::size_t>(predicted));
        }
        out.resize(next);
        break;
      }
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated: all input was given
      case BROTLI_DECODER_RESULT_ERROR: return std::nullopt;
    }
  }
}

}  // namespace vantrel::assets
