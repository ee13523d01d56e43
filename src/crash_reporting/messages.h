#pragma once

namespace vantrel::crash_reporting::text {

inline constexpr const char* kNotInThisBuild = "Crash reporting is not part of this build yet.";

}  // namespace vantrel::crash_reporting::text
