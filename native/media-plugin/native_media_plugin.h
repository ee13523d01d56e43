#pragma once
// The window-shell plugin "native-media": twelve commands, each forwarding its one argument
// `payload` to a method of the native media engine.
#include <memory>
#include <optional>
#include <string_view>

#include "window_shell/plugin.h"

namespace vantrel::native_media {

inline constexpr const char* kPluginName = "native-media";

// The method text a command forwards to, or nothing for a name outside the twelve
// (matched exactly, case-sensitive).
std::optional<std::string_view> method_of(std::string_view command);

// Builds the plugin for registration at start-up.
std::unique_ptr<vantrel::Plugin> make_plugin();

}  // namespace vantrel::native_media
