#pragma once
// Paths turned into display text.
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::files {

// Valid UTF-8 stays as it is; every maximal ill-formed subsequence becomes one U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// The final component of a path, or nothing for a path without one ("/", "..", "a/..", "",
// "."). Trailing slashes and "." components are not components of their own.
std::optional<std::string> file_name_of(std::string_view path);

}  // namespace vantrel::files
