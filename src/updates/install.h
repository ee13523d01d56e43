#pragma once
// Installs a verified release archive as a new version folder of the installation and switches
// the link `current` to it in one rename (see layout.h). A failure at any step removes what it
// made and leaves the running version as it was; a process that dies at any step leaves
// `current` naming a complete version, and the next start clears the rest (`settle`).
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "updates/layout.h"
#include "updates/unpack.h"
#include "window_shell/result.h"

namespace vantrel::updates {

// The steps of an install, in order, for tests that stop it after each one.
enum class InstallStep {
  Staged,    // the staging folder exists, still empty
  Unpacked,  // the archive is unpacked and checked in the staging folder
  Placed,    // the staging folder carries the version's name
  Linked,    // a new link to it waits beside `current`
  Switched,  // `current` names the new version
};

struct InstallOptions {
  UnpackLimits limits;
  std::function<void(InstallStep)> after_step;
};

// `version` names the new folder. The archive's entries are relative to the version folder
// and must hold the program under the running program's file name. Answers the program to
// start: the new version's, through `current`.
Result<std::filesystem::path> install_archive(std::span<const std::uint8_t> archive, const Installation& installation,
                                              const std::string& version, const InstallOptions& options = {});

}  // namespace vantrel::updates
