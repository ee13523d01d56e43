#pragma once
// Unpacks a release archive (a gzip-compressed tar) into an empty folder, taking only what a
// program folder holds: regular files, folders and symbolic links that stay inside the folder,
// and hard links to files unpacked before them. Devices, pipes and sockets are refused, the
// set-user-ID, set-group-ID and sticky bits are dropped, and the number of entries and the
// unpacked size are capped. Any refusal leaves a partly filled folder for the caller to remove.
#include <cstdint>
#include <filesystem>
#include <span>

#include "window_shell/result.h"

namespace vantrel::updates {

struct UnpackLimits {
  std::size_t max_entries = 1000;
  std::uint64_t max_bytes = std::uint64_t{1024} * 1024 * 1024;
};

Result<void> unpack(std::span<const std::uint8_t> archive, const std::filesystem::path& into,
                    const UnpackLimits& limits = {});

}  // namespace vantrel::updates
