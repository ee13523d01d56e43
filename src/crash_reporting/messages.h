#pragma once

namespace vantrel::crash_reporting::text {

inline constexpr const char* kSettingsUnavailable = "The settings directory is unavailable.";
inline constexpr const char* kCouldNotSave = "Could not save the crash reporting preference.";
inline constexpr const char* kInvalidDsn = "invalid value for DSN";
inline constexpr const char* kUnsafeEndpoint =
    "VANTREL_CRASH_ENDPOINT is ignored: error reports go over https, or over http only to a loopback address.";
// The event of a web content process that ended abnormally; the reason replaces "{}".
inline constexpr const char* kContentProcessExited = "'webview' process exited with '{}'";
inline constexpr const char* kAbnormalExit = "abnormal-exit";

}  // namespace vantrel::crash_reporting::text
