#pragma once
// Turns the monitor's minidump of a crashed process into the report's exception: the crash
// reason, the crashing thread's frames (outermost first) and the loaded modules. The dump
// itself never leaves the machine.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "crash_reporting/minidump/reader.h"

namespace vantrel::crash_reporting {

inline constexpr const char* kNativeCrash = "Native crash";

struct CrashTrace {
  std::string type;                         // the crash reason, or "Native crash"
  std::optional<nlohmann::ordered_json> stacktrace;  // {"frames": [...]}, only when a frame was kept
  nlohmann::ordered_json debug_images = nlohmann::ordered_json::array();
};

// Nothing when the dump cannot be read or names no crashing thread.
std::optional<CrashTrace> crash_trace(minidump::Bytes dump);
std::optional<CrashTrace> read_crash_trace(const std::string& dump_path);

// The event processor: the event's exceptions become the single exception of `trace`, and its
// debug images the trace's images; without a trace, one bare "Native crash".
nlohmann::ordered_json apply_crash_trace(nlohmann::ordered_json event, const std::optional<CrashTrace>& trace);

// A module's debug identifier as the report expects it: the first 16 bytes of the build id as
// a GUID (its first three fields little-endian), age 0.
std::string debug_id_from_build_id(minidump::Bytes build_id);

}  // namespace vantrel::crash_reporting
