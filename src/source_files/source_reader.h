#pragma once
// Reads one source file whole, up to the 100 MiB limit.
#include <cstdint>
#include <string>
#include <vector>

#include "files/file_ops.h"
#include "window_shell/result.h"

namespace vantrel::files {

// Opens without blocking (a named pipe or a device answers at once), refuses anything that is
// not a regular file, and never holds more than the limit and one byte.
Result<std::vector<std::uint8_t>> read_source(FileOps& ops, const std::string& path);

}  // namespace vantrel::files
