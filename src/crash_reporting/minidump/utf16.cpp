/*
 * Converts text between UTF-8 and UTF-16 without ever failing. Malformed input is replaced by
 * U+FFFD and the conversion goes on, so callers get a result for any bytes. Both directions decode
 * to a code point first and then encode it, with append_utf8 as the encoder for UTF-8.
 */
#include "crash_reporting/minidump/utf16.h"

namespace vantrel::minidump {

namespace {

constexpr char32_t kReplacement = 0xfffd;

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    // U+20AC, for example, becomes e2 82 ac: the top 4 bits, then two groups of 6.
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

}  // namespace

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start a
    // character, such as a stray continuation byte.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1f : length == 3 ? lead & 0x0f : lead & 0x07;
    bool ok = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; ok && k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      ok = (next >> 6) == 2;
      c = (c << 6) | (next & 0x3f);
    }
    // Over-long forms, surrogates and values past the last code point are not characters.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && c >= kSmallest[length] && c <= 0x10ffff && (c < 0xd800 || c > 0xdfff);
    if (!ok) {
      out += static_cast<char16_t>(kReplacement);
      // Only one byte is skipped, so a valid character right after a broken sequence is still
      // found. The over-long pair c0 80 yields two replacements.
      i += 1;
      continue;
    }
    if (c >= 0x10000) {
      // U+1F600 leaves 0xf600 after the subtraction, which splits into the pair d83d de00.
      out += static_cast<char16_t>(0xd800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xdc00 + ((c - 0x10000) & 0x3ff));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += length;
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate is joined only with a low one right after it, and ++i consumes that second
    // unit. An unpaired half becomes U+FFFD.
    if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] <= 0xdfff) {
      c = 0x10000 + ((c - 0xd800) << 10) + (text[++i] - 0xdc00);
    } else if (c >= 0xd800 && c <= 0xdfff) {
      c = kReplacement;
    }
    append_utf8(out, c);
  }
  return out;
}

}  // namespace vantrel::minidump
