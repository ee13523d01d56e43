#pragma once
// From a request address of the asset scheme to the file path that is looked up.
#include <string>
#include <string_view>

namespace vantrel::assets {

// The address cut at its first "?" or "#", without the origin prefix (another scheme or host
// gives the empty path), without one trailing "/", percent-decoded, and then either
// "index.html" (empty) or without one leading "/".
std::string asset_path_of(std::string_view uri, std::string_view origin);

}  // namespace vantrel::assets
