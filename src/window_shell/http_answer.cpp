/*
 * Looks a header up in list order, comparing lengths before characters; the pointer returned
 * refers into `headers`, not to a copy.
 */
#include "window_shell/http_answer.h"

#include <cctype>

namespace vantrel {

const std::string* HttpAnswer::header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (k.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < k.size() && same; ++i) same = std::tolower(k[i]) == std::tolower(name[i]);
    if (same) return &v;
  }
  return nullptr;
}

}  // namespace vantrel
