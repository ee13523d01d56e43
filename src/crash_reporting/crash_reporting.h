#pragma once
// Crash reporting at start-up. The error-report client is not part of this build yet, so
// `init` always answers that reporting is off and nothing is ever sent.
#include <memory>
#include <optional>

#include "window_shell/command_registry.h"
#include "window_shell/plugin.h"

namespace vantrel::crash_reporting {

struct Reporting {
  std::shared_ptr<void> guard;     // keeps the client alive for the life of the process
  std::unique_ptr<Plugin> bridge;  // the page's error-report bridge ("sentry")
};

// Nothing when reporting is off.
std::optional<Reporting> init();

// set_crash_reporting, crash_reporting_enabled.
void register_commands(CommandRegistry& commands);

}  // namespace vantrel::crash_reporting
