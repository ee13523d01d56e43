#pragma once
// Reads one source file whole, up to the 100 MiB limit.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/file_ops.h"
#include "window_shell/file_handoff.h"
#include "window_shell/result.h"

namespace vantrel::files {

// Opens without blocking (a named pipe or a device answers at once), refuses anything that is
// not a regular file, and never holds more than the limit and one byte.
Result<std::vector<std::uint8_t>> read_source(FileOps& ops, const std::string& path);

// The same checks for a file whose bytes the page reads itself from the descriptor: a regular
// file of at most the limit (its size on record decides; the page reads that many bytes).
Result<std::shared_ptr<FileHandoff>> open_source(std::shared_ptr<FileOps> ops, const std::string& path);

}  // namespace vantrel::files
