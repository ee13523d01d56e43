/*
 * Keeps the shell's plugins in the order they were added, with at most one for each name.
 */
#include "window_shell/builder.h"

namespace vantrel {

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  const std::string name = plugin->name();
  for (auto& existing : plugins_) {
    if (existing->name() == name) {
      // The assignment destroys the earlier plugin, so nothing may still point to it.
      existing = std::move(plugin);
      return *this;
    }
  }
  plugins_.push_back(std::move(plugin));
  return *this;
}

std::vector<std::string> Builder::plugin_names() const {
  std::vector<std::string> names;
  for (const auto& p : plugins_) names.push_back(p->name());
  return names;
}

}  // namespace vantrel
