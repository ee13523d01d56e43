#pragma once
// The crash monitor as a process: how the parent starts it (the same executable, with two
// environment variables and none of the parent's arguments) and how the monitor reads them.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace vantrel::crash_monitor {

inline constexpr const char* kServerVariable = "_SENTRY_CRASH_REPORTER_SERVER";
inline constexpr const char* kPidVariable = "_SENTRY_CRASH_REPORTER_SERVER_PID";
inline constexpr const char* kSocketPrefix = "temp-socket-";
inline constexpr const char* kDumpFolder = "Crashes";

struct MonitorSettings {
  std::string socket_path;
  pid_t parent = 0;
};

// Whether this process was started as a crash monitor.
bool is_monitor_process();

// The settings the two variables carry ("path:" and an absolute socket path; a decimal process
// id); nothing when either is missing or malformed.
std::optional<MonitorSettings> parse_monitor_settings(const char* server, const char* pid);

// The parent's environment without any monitor variable of its own, plus the two for `settings`.
std::vector<std::string> monitor_environment(const char* const* parent_environment, const MonitorSettings& settings);

// Whether `path` is an absolute folder (not a link) of this user that nobody else may enter.
bool is_private_folder(const char* path);

// A new folder only this user can enter (0700): under $XDG_RUNTIME_DIR when that is a private
// folder of this user, else under the temporary folder. Nothing when none can be made.
std::optional<std::string> make_private_folder();

// A random version 4 UUID in lower-case text.
std::string random_uuid();

struct Monitor {
  pid_t pid = 0;
  std::string socket_path;
};

// Starts the monitor for this process, with `arguments` after its name, and lets it trace this
// process. Nothing, with `error` set, when it cannot be started.
std::optional<Monitor> start_monitor(const std::vector<std::string>& arguments, std::string& error);

}  // namespace vantrel::crash_monitor
