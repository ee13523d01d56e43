#pragma once
// The application updater: built from the updater configuration, it fetches the release
// description, offers a release only when it is newer than the running version, downloads
// and verifies its archive, and installs it. No state outlives the object.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "updates/fetch.h"
#include "updates/manifest.h"
#include "updates/signature.h"
#include "window_shell/result.h"

namespace vantrel::updates {

struct UpdaterConfig {
  std::vector<std::string> endpoints;  // one address of the release description
  std::string pubkey;                  // Base64 of a two-line public-key file
  bool require_signed_version = true;  // the signature's trusted comment names the version
  std::string current_version;
  std::string platform = kPlatform;
  std::string ca_file;          // empty: the system trust store
  long request_timeout_s = 60;  // the whole of one request: the release description or the archive
  long connect_timeout_s = 30;
  long stall_timeout_s = 30;  // fails when under 1 KiB/s for this long
  std::size_t max_manifest_bytes = 1024 * 1024;
  std::size_t max_archive_bytes = std::size_t{512} * 1024 * 1024;
};

// Reads the plugin configuration's keys `endpoints`, `pubkey` and `requireSignedVersion`
// into `config`; a missing or mistyped key fails.
Result<void> read_plugin_config(const nlohmann::ordered_json& json, UpdaterConfig& config);

class Updater {
 public:
  static Result<Updater> build(UpdaterConfig config);

  // The release when it is newer than the running version, else nothing.
  Result<std::optional<Release>> check() const;

  // Downloads the archive and verifies its signature (and signed version).
  Result<std::vector<std::uint8_t>> download(const Release& release, const ChunkCallback& on_chunk,
                                             const std::function<void()>& on_finish) const;

 private:
  Updater(UpdaterConfig config, PublicKey key) : config_(std::move(config)), key_(key) {}
  FetchLimits limits(std::size_t max_bytes, long total_timeout_s) const;

  UpdaterConfig config_;
  PublicKey key_;
};

}  // namespace vantrel::updates
