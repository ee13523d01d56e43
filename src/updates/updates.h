#pragma once
// The updater facility: a plugin named "updater" whose settings come from the context's plugin
// configuration, and the update commands that use it. The plugin offers the page no commands
// of its own (the permission table grants none).
#include <memory>

#include "window_shell/command_registry.h"
#include "window_shell/plugin.h"

namespace vantrel::updates {

inline constexpr const char* kPluginName = "updater";

std::unique_ptr<Plugin> make_plugin();

// check_update, install_update.
void register_commands(CommandRegistry& commands);

}  // namespace vantrel::updates
