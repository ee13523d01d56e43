#pragma once
// Which names an export may be saved under: a plain entry of the chosen folder that every
// common file system and the other desktop systems accept.
#include <string>
#include <string_view>

namespace vantrel::exports {

bool valid_export_name(std::string_view name);

// "clip.mp4" → "clip (n).mp4", "archive.tar.gz" → "archive.tar (n).gz", "README" → "README (n)".
std::string numbered_name(std::string_view name, int n);

}  // namespace vantrel::exports
