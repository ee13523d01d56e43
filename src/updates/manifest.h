#pragma once
// The release description at the update endpoint:
//   {"version": "3.1.0",
//    "platforms": {"linux-x86_64": {"url": "https://…/vantrel-3.1.0.tar.gz",
//                                   "signature": "<Base64 of the archive's signature file>"}}}
// Other keys are ignored.
#include <string>
#include <string_view>

#include "window_shell/result.h"

namespace vantrel::updates {

inline constexpr const char* kPlatform = "linux-x86_64";

struct Release {
  std::string version;
  std::string url;
  std::string signature;
};

// The entry of `platform`; its download address must use https.
Result<Release> parse_manifest(std::string_view json, const std::string& platform);

// True for an absolute https address with a host.
bool is_https_address(std::string_view url);

}  // namespace vantrel::updates
