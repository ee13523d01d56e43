#pragma once
// Installs a verified release archive over the installed program's folder: the archive is
// unpacked into a new folder beside it, checked, and swapped in by rename, so a failure at any
// step leaves the installed folder as it was.
#include <cstdint>
#include <span>
#include <string>

#include "window_shell/result.h"

namespace vantrel::updates {

// `install_dir`: the folder that holds the program; `executable`: the program's file name in
// it, which the archive must also hold. The archive's entries are relative to the folder.
Result<void> install_archive(std::span<const std::uint8_t> archive, const std::string& install_dir,
                             const std::string& executable);

}  // namespace vantrel::updates
