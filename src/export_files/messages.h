#pragma once
// Every sentence the export folder and its commands answer.
#include <cstddef>

namespace vantrel::export_messages {

inline constexpr const char* kUnavailable = "Folder selection unavailable";
inline constexpr const char* kNoFolder = "Choose an export folder first";
inline constexpr const char* kInvalidName = "Invalid export filename";
inline constexpr const char* kInvalidPolicy = "Invalid conflict policy";
inline constexpr const char* kTooLarge = "Folder saving currently supports files up to 150 MB";
inline constexpr const char* kTooManyNames = "Too many files with this name";
inline constexpr const char* kDialogTitle = "Choose Vantrel export folder";

inline constexpr const char* kSkip = "skip";
inline constexpr const char* kKeepBoth = "keep-both";

// One written file may hold up to 150 MiB.
inline constexpr std::size_t kMaxExportBytes = 157'286'400;
inline constexpr int kMaxNameBytes = 240;
// "keep-both" tries " (2)" up to this number.
inline constexpr int kLastCopyNumber = 9999;

}  // namespace vantrel::export_messages
