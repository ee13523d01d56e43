/*
 * Splits a path at each slash in one pass and keeps the last part that names something.
 */
#include "source_files/text.h"

namespace vantrel::files {

std::optional<std::string> file_name_of(std::string_view path) {
  std::string_view last;
  bool any = false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    // For "a/b/./" the parts are "a", "b", "." and "", so "b" stays the last one.
    if (!part.empty() && part != ".") {
      last = part;
      any = true;
    }
    start = end + 1;
  }
  if (!any || last == "..") return std::nullopt;
  return std::string(last);
}

}  // namespace vantrel::files
