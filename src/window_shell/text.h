#pragma once
// Bytes made into display text, and %XX escapes undone.
#include <string>
#include <string_view>

namespace vantrel {

// Valid UTF-8 stays as it is; every maximal ill-formed subsequence becomes one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Decodes %XX escapes into bytes; malformed escapes stay as they are.
std::string percent_decode(std::string_view text);

}  // namespace vantrel
