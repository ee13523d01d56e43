#pragma once
// Paths turned into display text.
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::files {

// The final component of a path, or nothing for a path without one ("/", "..", "a/..", "",
// "."). Trailing slashes and "." components are not components of their own.
std::optional<std::string> file_name_of(std::string_view path);

}  // namespace vantrel::files
