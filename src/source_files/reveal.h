#pragma once
// Showing a source file in the desktop's file manager.
#include <memory>
#include <string>

#include "source_files/file_ops.h"
#include "window_shell/result.h"

namespace vantrel::files {

class FileManager {
 public:
  virtual ~FileManager() = default;
  // Starts showing `path` (an existing regular file) and returns without waiting for it.
  virtual Result<void> show(const std::string& path) = 0;
};

// The freedesktop file manager over D-Bus (org.freedesktop.FileManager1.ShowItems); without
// one, the containing folder opened by the desktop's default handler, else by xdg-open.
std::shared_ptr<FileManager> desktop_file_manager();

// Refuses anything but an existing regular file (links followed), then hands it on.
Result<void> reveal_path(FileOps& ops, FileManager& manager, const std::string& path);

}  // namespace vantrel::files
