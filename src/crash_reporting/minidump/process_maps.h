#pragma once
// The mappings of /proc/<pid>/maps and the modules (mapped files) they make up.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::minidump {

struct Mapping {
  std::uint64_t start = 0, end = 0, offset = 0;
  bool executable = false;
  std::string path;  // empty for anonymous memory; "[stack]" and the like for the kernel's own
};

struct ModuleSpan {
  std::uint64_t base = 0, end = 0;
  std::string path;
};

std::vector<Mapping> parse_maps(std::string_view text);

// One module per file mapped from its start (offset 0): from that mapping's start to the end
// of the last following mapping of the same file.
std::vector<ModuleSpan> modules_from_maps(const std::vector<Mapping>& mappings);

}  // namespace vantrel::minidump
