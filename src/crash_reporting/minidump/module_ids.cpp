/*
 * Formats a module's build id as two text identifiers, the whole id in hex and a GUID-shaped form
 * of its first 16 bytes.
 */
#include "crash_reporting/minidump/module_ids.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace vantrel::minidump {

std::string code_id_from_build_id(std::span<const std::uint8_t> build_id) {
  std::string out;
  char two[3];
  for (auto b : build_id) std::snprintf(two, sizeof two, "%02x", b), out += two;
  return out;
}

std::string debug_id_from_build_id(std::span<const std::uint8_t> build_id) {
  std::array<std::uint8_t, 16> g{};
  std::copy_n(build_id.begin(), std::min<std::size_t>(build_id.size(), g.size()), g.begin());
  char text[40];
  // The swapped indexes print the first three fields as numbers: bytes 01 02 03 04 05 06 07 08
  // give 04030201-0605-0807.
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", g[3], g[2],
                g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
  return text;
}

}  // namespace vantrel::minidump
