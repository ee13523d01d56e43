/*
 * Chooses a content type from the leading bytes first and from the extension only when they say
 * nothing, so a PNG stored as "a.txt" is answered as image/png. The results are views of string
 * literals and stay valid for the whole program.
 */
#include "assets/content_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace vantrel::assets {
namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view magic, std::size_t at = 0) {
  // Checked first because bytes.begin() + at must not pass the end; a file shorter than the
  // signature simply does not match.
  if (bytes.size() < at + magic.size()) return false;
  return std::equal(magic.begin(), magic.end(), bytes.begin() + at,
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// Recognises MP3 data without an ID3 tag: FF FB passes (E0, 18 and 02 after masking), while FF D8
// fails the sync test.
bool is_mp3_frame(std::span<const std::uint8_t> bytes) {
  // Frame sync (11 bits), MPEG version not reserved, layer III.
  return bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0 && (bytes[1] & 0x18) != 0x08 &&
         (bytes[1] & 0x06) == 0x02;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kByExtension{{
    {"html", "text/html"},   {"htm", "text/html"},         {"js", "text/javascript"}, {"mjs", "text/javascript"},
    {"css", "text/css"},     {"wasm", "application/wasm"}, {"png", "image/png"},      {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},  {"gif", "image/gif"},         {"webp", "image/webp"},    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"}, {"mp4", "video/mp4"},         {"webm", "video/webm"},    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},    {"json", "application/json"}, {"txt", "text/plain"},     {"woff", "font/woff"},
    {"woff2", "font/woff2"},
}};

}  // namespace

std::string_view content_type_from_signature(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, "\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts_with(bytes, "\xFF\xD8\xFF")) return "image/jpeg";
  if (starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a")) return "image/gif";
  // The length is explicit because a plain literal would end at the leading zero byte, and the
  // empty view would match every file.
  if (starts_with(bytes, std::string_view("\0asm", 4))) return "application/wasm";
  // The first four bytes of an MP4 hold the box size, so its name starts at offset 4.
  if (starts_with(bytes, "ftyp", 4)) return "video/mp4";
  if (starts_with(bytes, "ID3") || is_mp3_frame(bytes)) return "audio/mpeg";
  return {};
}

std::string_view content_type_from_extension(std::string_view path) {
  // Takes the last dot of the whole path: "a.min.JS" gives "js", while "v1.2/page" gives "2/page",
  // which matches nothing and becomes text/html.
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos) return "text/html";
  std::string extension(path.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [ext, type] : kByExtension) {
    if (ext == extension) return type;
  }
  return "text/html";
}

std::string_view content_type_of(std::span<const std::uint8_t> bytes, std::string_view path) {
  const auto sniffed = content_type_from_signature(bytes);
  return sniffed.empty() ? content_type_from_extension(path) : sniffed;
}

}  // namespace vantrel::assets
