#pragma once
// What a drag from outside offers, as file-system paths.
#include <string>
#include <vector>

namespace vantrel::gtk {

// The local paths of the URIs of a uri-list, in their order: file: URIs and every other URI
// that GIO can map to a local path (a mounted network location, through its FUSE path).
// URIs without one (a dragged web link) are left out.
std::vector<std::string> local_paths_of(const std::vector<std::string>& uris);

}  // namespace vantrel::gtk
