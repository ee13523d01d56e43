#pragma once
// An installed copy of the probe program in the layout the updater expects:
//   ROOT/current -> 3.0.1, ROOT/3.0.1/update_probe, ROOT/3.0.1/VERSION
// and small file helpers shared by the updater's tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "updates/layout.h"

namespace vantrel::updates::testing {

namespace fs = std::filesystem;

inline std::string capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

inline std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_text(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The names in a folder.
inline std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
  return names;
}

struct InstalledProgram {
  fs::path root;

  // Installs version 3.0.1 of the probe under `root`, which must not exist yet.
  static InstalledProgram make(const fs::path& root) {
    fs::create_directories(root / "3.0.1");
    fs::permissions(root / "3.0.1", fs::perms(0755));
    fs::copy_file(VANTREL_UPDATE_PROBE, root / "3.0.1" / "update_probe");
    write_text(root / "3.0.1" / "VERSION", "3.0.1\n");
    fs::create_symlink("3.0.1", root / kCurrentLink);
    return {fs::canonical(root)};
  }

  Installation installation() const { return {root, "3.0.1", "update_probe"}; }
  fs::path current_folder() const { return fs::canonical(root / kCurrentLink); }
  // The version that `current` names, from its VERSION file.
  std::string current_version() const { return read_text(root / kCurrentLink / "VERSION"); }
  // Starts the installed program as the user would, through `current`; answers what it printed.
  std::string start() const { return capture((root / kCurrentLink / "update_probe").string() + " 2>&1"); }
};

}  // namespace vantrel::updates::testing
