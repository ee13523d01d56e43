/*
 * Reduces a request address to a lookup path, cutting query and fragment before decoding so that
 * an encoded "%3F" stays in the file name.
 */
#include "assets/request_path.h"

#include "window_shell/text.h"

namespace vantrel::assets {
std::string asset_path_of(std::string_view uri, std::string_view origin) {
  const auto cut = uri.find_first_of("?#");
  if (cut != std::string_view::npos) uri = uri.substr(0, cut);

  std::string_view rest;
  if (uri.starts_with(origin) && (uri.size() == origin.size() || uri[origin.size()] == '/')) {
    rest = uri.substr(origin.size());
  }
  if (rest.ends_with('/')) rest.remove_suffix(1);

  std::string path = utf8_lossy(percent_decode(rest));
  if (path.empty()) return "index.html";
  if (path.front() == '/') path.erase(0, 1);
  return path;
}

}  // namespace vantrel::assets
