#pragma once
// The crash monitor's loop: it listens on the socket, serves only its parent, writes a
// minidump of the parent when the parent's crash handler asks, hands the dump to `consume`
// and deletes it. It returns when the parent is gone.
#include <functional>
#include <string>

#include "crash_reporting/monitor/monitor_process.h"

namespace vantrel::crash_monitor {

// Called with the path of each dump written, after the parent has been let go.
using DumpConsumer = std::function<void(const std::string& dump_path)>;

inline constexpr int kParentGone = 0;
inline constexpr int kCannotServe = 1;

// The exit status for the monitor process: kParentGone, or kCannotServe (with a line on
// standard error) when the socket or the dump folder cannot be set up.
int serve_parent(const MonitorSettings& settings, const DumpConsumer& consume);

// Writes `bytes` as a new file "<uuid>.dmp" in `folder`, readable by this user only.
// The path written, or nothing.
std::optional<std::string> write_dump_file(const std::string& folder, const std::vector<std::uint8_t>& bytes);

}  // namespace vantrel::crash_monitor
