#pragma once
// Turns the monitor's minidump of a crashed process into the report's exception: the crash
// reason, the crashing thread's frames (outermost first) and the loaded modules. The dump
// itself never leaves the machine.
#include <optional>
#include <string>

#include "crash_reporting/capture_scope.h"
#include "crash_reporting/event.h"
#include "crash_reporting/minidump/reader.h"

namespace vantrel::crash_reporting {

inline constexpr const char* kNativeCrash = "Native crash";

struct CrashTrace {
  std::string type;                 // the crash reason, or "Native crash"
  std::optional<Event> stacktrace;  // {"frames": [...]}, only when a frame was kept
  Event debug_images = Event::array();
};

// Nothing when the dump cannot be read or names no crashing thread.
std::optional<CrashTrace> crash_trace(minidump::Bytes dump);
std::optional<CrashTrace> read_crash_trace(const std::string& dump_path);

// The before-capture hook of the minidump integration: removes the dump from what is sent,
// reads it, and adds the processor below with what it found.
void native_crash(CaptureScope& scope, const std::string& minidump_path);

// The event processor: the event's exceptions become the single exception of `trace`, and its
// debug images the trace's images; without a trace, one bare "Native crash".
Event apply_crash_trace(Event event, const std::optional<CrashTrace>& trace);

}  // namespace vantrel::crash_reporting
