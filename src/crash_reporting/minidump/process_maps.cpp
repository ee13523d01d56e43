/*
 * Turns the text of a process's memory map into Mapping records, then joins neighbouring mappings
 * of one file into modules. Lines that do not parse, and ranges that are empty or reversed, are
 * dropped. parse_maps keeps the order of the lines, and modules_from_maps depends on it, because
 * it joins only entries that directly follow each other.
 */
#include "crash_reporting/minidump/process_maps.h"

#include <cinttypes>
#include <cstdio>

namespace vantrel::minidump {

std::vector<Mapping> parse_maps(std::string_view text) {
  std::vector<Mapping> out;
  while (!text.empty()) {
    auto eol = text.find('\n');
    std::string line(text.substr(0, eol));
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    Mapping m;
    char perms[8] = {};
    int path_at = 0;
    // Four is the full count, as %*s stores nothing and %n is not counted.
    if (std::sscanf(line.c_str(), "%" SCNx64 "-%" SCNx64 " %7s %" SCNx64 " %*s %*s %n", &m.start, &m.end, perms,
                    &m.offset, &path_at) < 4 ||
        m.end <= m.start)
      continue;
    m.executable = perms[2] == 'x';
    if (path_at > 0) m.path = line.substr(static_cast<std::size_t>(path_at));
    out.push_back(std::move(m));
  }
  return out;
}

std::vector<ModuleSpan> modules_from_maps(const std::vector<Mapping>& mappings) {
  std::vector<ModuleSpan> out;
  for (std::size_t i = 0; i < mappings.size(); ++i) {
    const auto& first = mappings[i];
    if (first.offset != 0 || first.path.empty() || first.path[0] != '/') continue;
    ModuleSpan module{first.start, first.end, first.path};
    // Offset 0 ends the run, so a second mapping of the same file from its start becomes a module
    // of its own.
    for (std::size_t j = i + 1; j < mappings.size() && mappings[j].path == first.path && mappings[j].offset != 0; ++j)
      module.end = mappings[j].end;
    out.push_back(std::move(module));
  }
  return out;
}

}  // namespace vantrel::minidump
