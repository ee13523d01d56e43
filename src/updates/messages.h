/*
 * Holds the sentences that the updater's failures carry: constants where the wording is fixed,
 * inline functions where a value goes in. The functions insert their arguments as given and supply
 * the words around them, so callers pass a bare name or reason, not a finished sentence.
 */
#pragma once
// The updater's own sentences. The interface shows none of them as they are; it replaces
// them by its own.
#include <string>

namespace vantrel::updates::text {

inline constexpr const char* kCheckAgain = "Check for updates again.";
// Answered both for a second install in this process and for a lock held by another copy, so the
// text does not tell the two apart.
inline constexpr const char* kInstallRunning = "An update is already being installed.";
inline constexpr const char* kNotHttps = "Updates are only fetched over https.";
inline constexpr const char* kBadEndpoint = "The update address must end in /vantrel/latest.json.";
inline constexpr const char* kBadPublicKey = "The update signing key is not valid.";
inline constexpr const char* kBadManifest = "The release description could not be read.";
inline constexpr const char* kBadVersion = "The release description names an invalid version.";
inline constexpr const char* kBadSignature = "The update's signature is not valid.";
// Also covers a program that is present but is not a regular file or lacks the owner's execute
// bit.
inline constexpr const char* kNoExecutable = "The update does not contain the program.";
inline constexpr const char* kInstallationChanged =
    "Could not install the update: another copy of Vantrel changed the installation; start Vantrel again.";

inline std::string no_platform(const std::string& platform) {
  return "The release description has no entry for " + platform + ".";
}
inline std::string server_status(long status) {
  return "The update server answered with status " + std::to_string(status) + ".";
}
inline std::string too_large(const std::string& what, std::size_t max_bytes) {
  // Whole MiB, with any remainder dropped: 104857600 bytes reads as 100 MiB.
  return "The " + what + " is larger than " + std::to_string(max_bytes / (1024 * 1024)) + " MiB.";
}
inline std::string unsigned_version(const std::string& version) {
  return "The update's signature does not name version " + version + ".";
}
inline std::string fetch_failed(const std::string& what, const std::string& reason) {
  // Adds no full stop, since the reason ends the sentence and may be curl's own text.
  return "Could not download the " + what + ": " + reason;
}
inline std::string unpack_failed(const std::string& reason) { return "Could not unpack the update: " + reason; }
// `seconds` is the configured limit, not the time that actually passed.
inline std::string timed_out(const std::string& what, long seconds) {
  return "Could not download the " + what + ": it took longer than " + std::to_string(seconds) + " seconds.";
}
inline std::string not_installed(const std::string& folder) {
  return "Could not install the update: Vantrel updates itself only when it runs from a version folder of its "
         "own, with a link named \"current\" to it beside it (" +
         folder + " is not).";
}
inline std::string install_failed(const std::string& reason) { return "Could not install the update: " + reason; }

}  // namespace vantrel::updates::text
