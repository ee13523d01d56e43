#pragma once
// Opaque tokens that stand for a path or a folder: a new random version-4 UUID in its
// 36-character lower-case form.
#include <functional>
#include <string>

namespace vantrel::files {

using TokenSource = std::function<std::string()>;

std::string new_token();

}  // namespace vantrel::files
