/*
 * Turns the JSON text of a release description into a Release for one platform, and tests
 * addresses for https. Parsing stops at the first missing or mistyped field it needs. Version and
 * address are checked here, while the signature text is only carried along for the later
 * verification.
 */
#include "updates/manifest.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "updates/messages.h"
#include "updates/version.h"

namespace vantrel::updates {

bool is_https_address(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  // The scheme alone, eight characters, names no host. Requiring more also keeps the index of the
  // first host character in range.
  if (url.size() <= kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  }
  const char first = url[kScheme.size()];
  return first != '/' && first != '?' && first != '#';
}

Result<Release> parse_manifest(std::string_view json, const std::string& platform) {
  // With exceptions turned off, broken JSON yields a discarded value instead of a throw.
  const auto doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail(text::kBadManifest);
  // Answers a pointer into doc, or null for a missing key or a value that is not a string; the
  // texts are copied when the Release is built.
  auto text_at = [](const nlohmann::json& obj, const char* key) -> const std::string* {
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  const std::string* version = text_at(doc, "version");
  auto platforms = doc.find("platforms");
  if (!version || platforms == doc.end() || !platforms->is_object()) return fail(text::kBadManifest);
  if (!parse_version(*version)) return fail(text::kBadVersion);
  auto entry = platforms->find(platform);
  if (entry == platforms->end()) return fail(text::no_platform(platform));
  if (!entry->is_object()) return fail(text::kBadManifest);
  const std::string* url = text_at(*entry, "url");
  const std::string* signature = text_at(*entry, "signature");
  if (!url || !signature) return fail(text::kBadManifest);
  if (!is_https_address(*url)) return fail(text::kNotHttps);
  return Release{*version, *url, *signature};
}

}  // namespace vantrel::updates
