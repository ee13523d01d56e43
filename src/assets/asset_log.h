#pragma once
// Log lines of the asset server. Debug lines appear only when VANTREL_LOG is "debug";
// errors always go to standard error.
#include <string_view>

namespace vantrel::assets {

bool debug_logging_enabled();
void log_debug(std::string_view line);
void log_error(std::string_view line);

}  // namespace vantrel::assets
