#pragma once
// The service's browser script that the bridge plugin injects into the shell's pages (built
// from interface/src/shell/error-reports.ts and embedded at build time).
#include <string_view>

namespace vantrel::crash_reporting {

std::string_view browser_script();

}  // namespace vantrel::crash_reporting
