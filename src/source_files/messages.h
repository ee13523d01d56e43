#pragma once
// Every sentence the source-file store and its commands answer.
#include <cstdint>

namespace vantrel::source_messages {

inline constexpr const char* kUnavailable = "Source files unavailable";
inline constexpr const char* kUnknownToken = "Original location is unavailable";
inline constexpr const char* kNotRegular = "Choose a regular file";
inline constexpr const char* kTooLarge = "Source file exceeds 100 MB";
inline constexpr const char* kNotFound = "The original file could not be found";
inline constexpr const char* kReadIncomplete = "Reading the source file could not complete";
inline constexpr const char* kDialogTitle = "Add files to Vantrel";
inline constexpr const char* kDropEvent = "vantrel-source-drop";

// A source may hold up to 100 MiB.
inline constexpr std::uint64_t kMaxSourceBytes = 104'857'600;

}  // namespace vantrel::source_messages
