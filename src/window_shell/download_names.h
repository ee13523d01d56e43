#pragma once
// Where a page-started download is stored: the user's Downloads folder, under the name the
// page gave, never over a file that is already there.
#include <functional>
#include <string>

namespace vantrel {

// The last path component of `suggested`, without characters a file name cannot hold;
// "download" when nothing usable is left.
std::string safe_download_name(const std::string& suggested);

// `folder`/`name`, or `folder`/"stem (2).ext", "stem (3).ext", … for the first that `exists`
// does not report.
std::string unique_download_path(const std::string& folder, const std::string& name,
                                 const std::function<bool(const std::string&)>& exists);

}  // namespace vantrel
