#pragma once
// Release versions in the MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD] form and their order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::updates {

struct Version {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers; empty for a release
};

std::optional<Version> parse_version(std::string_view text);

// Negative, zero or positive as `a` orders before, with or after `b`; build data is ignored.
int compare_versions(const Version& a, const Version& b);

}  // namespace vantrel::updates
