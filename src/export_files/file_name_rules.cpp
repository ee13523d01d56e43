#include "export_files/file_name_rules.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "export_files/messages.h"

namespace vantrel::exports {

namespace {

// The code points of a well-formed UTF-8 text, or nothing.
std::optional<std::vector<char32_t>> decode(std::string_view s) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    std::uint8_t b0 = b(i);
    int extra;
    char32_t cp;
    char32_t min;
    if (b0 < 0x80) {
      extra = 0, cp = b0, min = 0;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
      return std::nullopt;
    }
    if (i + extra >= s.size()) return std::nullopt;  // cut off at the end
    for (int k = 1; k <= extra; ++k) {
      if ((b(i + k) & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool is_forbidden(char32_t c) {
  switch (c) {
    case '"':
    case '<':
    case '>':
    case ':':
    case '/':
    case '\\':
    case '|':
    case '?':
    case '*': return true;
    default: return false;
  }
}

// The full upper-case form, as far as it can matter for a comparison with the device names:
// ASCII letters, and the few other characters whose upper case is made of ASCII letters
// (dotless i, long s and the Latin ligatures). Anything else upper-cases to something that
// is not ASCII and so can never equal a device name; it is kept as a marker.
void append_upper(std::u32string& out, char32_t c) {
  if (c >= 'a' && c <= 'z') {
    out.push_back(c - 'a' + 'A');
    return;
  }
  switch (c) {
    case 0x0131: out += U"I"; return;    // ı
    case 0x017F: out += U"S"; return;    // ſ
    case 0xFB00: out += U"FF"; return;   // ﬀ
    case 0xFB01: out += U"FI"; return;   // ﬁ
    case 0xFB02: out += U"FL"; return;   // ﬂ
    case 0xFB03: out += U"FFI"; return;  // ﬃ
    case 0xFB04: out += U"FFL"; return;  // ﬄ
    case 0xFB05: out += U"ST"; return;   // ﬅ
    case 0xFB06: out += U"ST"; return;   // ﬆ
    default: out.push_back(c); return;
  }
}

bool is_device_name(const std::vector<char32_t>& cps) {
  std::u32string stem;
  for (char32_t c : cps) {
    if (c == '.') break;
    append_upper(stem, c);
  }
  static const std::array<std::u32string_view, 4> plain = {U"CON", U"PRN", U"AUX", U"NUL"};
  for (auto d : plain) {
    if (stem == d) return true;
  }
  if (stem.size() == 4 && (stem.starts_with(U"COM") || stem.starts_with(U"LPT")) && stem[3] >= '0' && stem[3] <= '9') {
    return true;
  }
  return false;
}

}  // namespace

bool valid_export_name(std::string_view name) {
  if (name.empty() || name.size() > static_cast<std::size_t>(export_messages::kMaxNameBytes)) return false;
  auto cps = decode(name);
  if (!cps || cps->empty()) return false;
  if (cps->front() == '.') return false;
  if (cps->back() == ' ' || cps->back() == '.') return false;
  for (char32_t c : *cps) {
    if (is_control(c) || is_forbidden(c)) return false;
  }
  return !is_device_name(*cps);
}

std::string numbered_name(std::string_view name, int n) {
  std::string counter = " (" + std::to_string(n) + ")";
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::string(name) + counter;
  return std::string(name.substr(0, dot)) + counter + std::string(name.substr(dot));
}

}  // namespace vantrel::exports
