#pragma once

namespace vantrel::updates::text {

inline constexpr const char* kNotInThisBuild = "Updates are not part of this build yet.";

}  // namespace vantrel::updates::text
