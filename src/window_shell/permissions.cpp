/*
 * Decides whether a command may run in a window: one grant that passes all its tests is enough,
 * and without one the answer is no.
 */
#include "window_shell/context.h"

namespace vantrel {

bool glob_matches(std::string_view pattern, std::string_view text) {
  // Iterative matcher with backtracking to the last star.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // Lets the last star take one more character: `a*c` on `abcc` matches the first c, has text
      // left, then retries from the second.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool PermissionTable::allows(std::string_view command, std::string_view window_label, bool local_origin) const {
  for (const auto& g : grants_) {
    if (g.command != command) continue;
    if (g.local_origin_only && !local_origin) continue;
    if (glob_matches(g.window_pattern, window_label)) return true;
  }
  return false;
}

}  // namespace vantrel
