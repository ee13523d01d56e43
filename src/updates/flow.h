#pragma once
// What the two update commands do, apart from the window shell: each call builds a fresh
// updater from the configuration and keeps nothing afterwards.
#include <filesystem>
#include <optional>
#include <string>

#include "updates/install.h"
#include "updates/layout.h"
#include "updates/updater.h"
#include "window_shell/result.h"

namespace vantrel::updates {

// A fresh updater with the request time-out of 60 s, and the release newer than the running
// version that it found, if any.
struct Latest {
  Updater updater;
  std::optional<Release> release;
};
Result<Latest> latest(UpdaterConfig config);

// The newer release's version, or nothing.
Result<std::optional<std::string>> check_update(const UpdaterConfig& config);

// Downloads, verifies and installs `version` when it is still the release on offer, and
// answers the program to restart. `installation` is where the program is installed, or why it
// cannot be updated; that failure is answered once the release is known, before anything is
// downloaded. One install runs at a time in the process: a second one fails at once, and after
// a success every later one does.
Result<std::filesystem::path> install_update(const UpdaterConfig& config, const std::string& version,
                                             const Result<Installation>& installation,
                                             const InstallOptions& options = {});

}  // namespace vantrel::updates
