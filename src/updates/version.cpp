/*
 * Turns version text into three numbers and a list of pre-release identifiers, and orders two such
 * values. The parser peels the text from the right, build data first, then the pre-release, and
 * one malformed part rejects the whole text. The comparison relies on the parser's ban on leading
 * zeros, so a Version filled in by hand must keep to it.
 */
#include "updates/version.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vantrel::updates {

namespace {

bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A numeric part: digits without a leading zero (except "0" itself).
std::optional<unsigned long long> number(std::string_view s) {
  if (!is_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  unsigned long long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // A value too large for the type is rejected, not wrapped: 18446744073709551616 gives nothing
  // where 64 bits are used.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Runs one step past the end so that the last part is pushed too. Empty parts are kept: "1..2"
  // gives "1", "" and "2", and the callers' checks then refuse the empty one.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Letters, digits and hyphens, at least one.
bool build_identifier_ok(std::string_view id) {
  return !id.empty() && std::all_of(id.begin(), id.end(),
                                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}

// As above; a numeric pre-release identifier has no leading zero.
bool prerelease_identifier_ok(std::string_view id) {
  return build_identifier_ok(id) && (!is_digits(id) || id.size() == 1 || id[0] != '0');
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  // Build data goes first because it may hold hyphens: in "1.0.0+a-b" the hyphen search below
  // would otherwise find a pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    for (auto id : split(text.substr(plus + 1), '.')) {
      if (!build_identifier_ok(id)) return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  Version v;
  // Only the first hyphen separates; later ones belong to identifiers, so "1.0.0-rc-1.2" gives
  // "rc-1" and "2".
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    for (auto id : split(text.substr(dash + 1), '.')) {
      if (!prerelease_identifier_ok(id)) return std::nullopt;
      v.prerelease.emplace_back(id);
    }
    text = text.substr(0, dash);
  }
  auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

int compare_versions(const Version& a, const Version& b) {
  for (auto [x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}}) {
    if (x != y) return x < y ? -1 : 1;
  }
  // A release orders after its pre-releases.
  if (a.prerelease.empty() || b.prerelease.empty()) {
    return a.prerelease.empty() == b.prerelease.empty() ? 0 : (a.prerelease.empty() ? 1 : -1);
  }
  for (std::size_t i = 0; i < std::min(a.prerelease.size(), b.prerelease.size()); ++i) {
    const std::string &x = a.prerelease[i], &y = b.prerelease[i];
    if (x == y) continue;
    const bool xn = is_digits(x), yn = is_digits(y);
    if (xn && yn) {
      // Without leading zeros the longer number is the larger, and equal lengths order as text. So
      // "9" comes before "10", and no length can overflow.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      return x < y ? -1 : 1;
    }
    if (xn != yn) return xn ? -1 : 1;  // numeric identifiers order before alphanumeric ones
    return x < y ? -1 : 1;
  }
  // All shared identifiers are equal here, so the longer list orders later: "alpha" before
  // "alpha.1".
  if (a.prerelease.size() == b.prerelease.size()) return 0;
  return a.prerelease.size() < b.prerelease.size() ? -1 : 1;
}

}  // namespace vantrel::updates
