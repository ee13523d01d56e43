#pragma once
// The updater facility: a plugin named "updater" whose settings come from the context's plugin
// configuration. Checking and installing are not part of this build yet.
#include <memory>

#include "window_shell/command_registry.h"
#include "window_shell/plugin.h"

namespace vantrel::updates {

inline constexpr const char* kPluginName = "updater";

std::unique_ptr<Plugin> make_plugin();

// check_update, install_update.
void register_commands(CommandRegistry& commands);

}  // namespace vantrel::updates
