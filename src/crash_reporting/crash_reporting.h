#pragma once
// Crash reporting at start-up: decides whether reporting runs in this process and sets up the
// error-report client, the crash monitor and the page's bridge plugin.
#include <memory>
#include <optional>
#include <string>

#include "crash_reporting/client.h"
#include "window_shell/command_registry.h"
#include "window_shell/plugin.h"

namespace vantrel::crash_reporting {

inline constexpr const char* kPackageName = "vantrel-next";
inline constexpr const char* kPackageVersion = "3.0.1";
inline constexpr const char* kEnvironment = "production";

struct Reporting {
  std::shared_ptr<ClientGuard> guard;  // keeps the client alive for the life of the process
  std::unique_ptr<Plugin> bridge;      // the page's error-report bridge ("sentry")
};

// Nothing when reporting is off. In the crash-monitor process it never returns.
std::optional<Reporting> init();

// "vantrel-next@3.0.1", formatted once.
const std::string& release();

// The endpoint: $VANTREL_CRASH_ENDPOINT when set and it uses https or names a loopback address,
// else the one the program was built with.
std::string endpoint();

// The client options of this program, around `endpoint` (the bridge and the crash monitor's
// integration are added by `init`).
ClientOptions client_options(const std::string& endpoint);

// set_crash_reporting, crash_reporting_enabled.
void register_commands(CommandRegistry& commands);

}  // namespace vantrel::crash_reporting
