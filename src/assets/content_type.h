#pragma once
// The content type of an answered file: from its leading bytes where their format has a
// recognisable signature, else from the requested path's extension.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vantrel::assets {

// "" when the bytes carry no signature we recognise.
std::string_view content_type_from_signature(std::span<const std::uint8_t> bytes);
// "text/html" for an unknown extension and for a path without any ".".
std::string_view content_type_from_extension(std::string_view path);
std::string_view content_type_of(std::span<const std::uint8_t> bytes, std::string_view path);

}  // namespace vantrel::assets
