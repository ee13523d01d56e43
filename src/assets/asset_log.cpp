/*
 * Writes the asset server's log lines to standard error, with debug lines behind a switch.
 */
#include "assets/asset_log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vantrel::assets {
namespace {

void write_line(std::string_view level, std::string_view line) {
  // The line is put together first and written in one call, so lines from several threads do not
  // mix.
  std::string text = "[vantrel::assets ";
  text.append(level).append("] ").append(line).append("\n");
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace

bool debug_logging_enabled() {
  // Read once; later changes to the variable have no effect. The match is exact, so "DEBUG" leaves
  // it off.
  static const bool enabled = [] {
    const char* level = std::getenv("VANTREL_LOG");
    return level != nullptr && std::string_view(level) == "debug";
  }();
  return enabled;
}

void log_debug(std::string_view line) {
  if (debug_logging_enabled()) write_line("DEBUG", line);
}

void log_error(std::string_view line) { write_line("ERROR", line); }

}  // namespace vantrel::assets
