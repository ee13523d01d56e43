/*
 * Turns JSON settings into an Updater and runs its two requests. build() checks the address, the
 * running version and the public key once, and check() and download() rely on that. check() yields
 * the Release a caller passes to download(), which returns the archive's bytes only after their
 * signature is verified.
 */
#include "updates/updater.h"

#include "updates/messages.h"
#include "updates/version.h"

namespace vantrel::updates {

Result<void> read_plugin_config(const nlohmann::ordered_json& json, UpdaterConfig& config) {
  const Failure invalid = fail("The updater configuration is not valid.");
  if (!json.is_object()) return invalid;
  auto endpoints = json.find("endpoints");
  auto pubkey = json.find("pubkey");
  auto require = json.find("requireSignedVersion");
  if (endpoints == json.end() || !endpoints->is_array() || pubkey == json.end() || !pubkey->is_string() ||
      require == json.end() || !require->is_boolean()) {
    return invalid;
  }
  // The three keys have the right types by now, but an endpoint that is not a string still fails
  // after the old list is gone, so a failed call can leave `config` partly filled.
  config.endpoints.clear();
  for (const auto& e : *endpoints) {
    if (!e.is_string()) return invalid;
    config.endpoints.push_back(e.get<std::string>());
  }
  config.pubkey = pubkey->get<std::string>();
  config.require_signed_version = require->get<bool>();
  return {};
}

Result<Updater> Updater::build(UpdaterConfig config) {
  if (config.endpoints.size() != 1) return fail("The updater needs exactly one update address.");
  const std::string& endpoint = config.endpoints.front();
  if (!is_https_address(endpoint)) return fail(text::kNotHttps);
  // The query and fragment are cut off before the path is compared: latest.json?x=1 is judged
  // without its ?x=1, and a matching ending inside a query does not count. With neither mark,
  // path_end is npos and substr keeps the whole address.
  const auto path_end = endpoint.find_first_of("?#");
  if (!std::string_view(endpoint).substr(0, path_end).ends_with("/vantrel/latest.json"))
    return fail(text::kBadEndpoint);
  if (!parse_version(config.current_version)) return fail(text::kBadVersion);
  auto key = parse_public_key(config.pubkey);
  if (!key) return fail(key.error());
  return Updater(std::move(config), *key);
}

FetchLimits Updater::limits(std::size_t max_bytes, long total_timeout_s) const {
  FetchLimits l;
  l.max_bytes = max_bytes;
  l.connect_timeout_s = config_.connect_timeout_s;
  l.low_speed_time_s = config_.stall_timeout_s;
  l.total_timeout_s = total_timeout_s;
  l.ca_file = config_.ca_file;
  return l;
}

Result<std::optional<Release>> Updater::check() const {
  auto body = fetch(config_.endpoints.front(), limits(config_.max_manifest_bytes, config_.request_timeout_s),
                    "release description");
  if (!body) return fail(body.error());
  auto release = parse_manifest({reinterpret_cast<const char*>(body->data()), body->size()}, config_.platform);
  if (!release) return fail(release.error());
  // Both versions were checked already: the running one at build, the release's in parsing.
  if (compare_versions(*parse_version(release->version), *parse_version(config_.current_version)) <= 0) {
    // A success holding an empty optional, distinct from a failure. An equal version ends here
    // too: 1.2.0 against 1.2.0 compares as 0.
    return std::optional<Release>();
  }
  return std::optional<Release>(std::move(*release));
}

Result<std::vector<std::uint8_t>> Updater::download(const Release& release, const ChunkCallback& on_chunk,
                                                    const std::function<void()>& on_finish) const {
  auto archive = fetch(release.url, limits(config_.max_archive_bytes, config_.request_timeout_s), "update", on_chunk);
  if (!archive) return fail(archive.error());
  // Marks the end of the transfer, not acceptance of the archive: the signature and version tests
  // below can still fail.
  if (on_finish) on_finish();
  auto comment = verify_signature(*archive, release.signature, key_);
  if (!comment) return fail(comment.error());
  // Without this a signed older archive could be replayed under a newer version number.
  if (config_.require_signed_version && signed_version(*comment) != release.version) {
    return fail(text::unsigned_version(release.version));
  }
  return archive;
}

}  // namespace vantrel::updates
