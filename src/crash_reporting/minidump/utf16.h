#pragma once
// UTF-8 to UTF-16 and back, for the names a minidump keeps. Malformed input becomes U+FFFD.
#include <string>
#include <string_view>

namespace vantrel::minidump {

std::u16string utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace vantrel::minidump
