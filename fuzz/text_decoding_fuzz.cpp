// Display text from any bytes, and %XX decoding: the repair must always give valid UTF-8 and
// leave valid UTF-8 as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "window_shell/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string repaired = vantrel::utf8_lossy(bytes);
  if (vantrel::utf8_lossy(repaired) != repaired) std::abort();  // the repair is a fixed point
  const std::string decoded = vantrel::percent_decode(bytes);
  if (decoded.size() > bytes.size()) std::abort();  // decoding never lengthens
  (void)vantrel::utf8_lossy(decoded);
  return 0;
}
