#pragma once
// Showing a file in the desktop's file manager, as the program's own code sees it. The
// backend implements it (window_shell/gtk/reveal.cpp).
#include <functional>
#include <memory>
#include <string>

#include "window_shell/result.h"

namespace vantrel {

class FileManager {
 public:
  virtual ~FileManager() = default;
  // Starts showing `path` (an existing regular file) without waiting for the file manager.
  // Calls `started` exactly once, on the main thread, when showing has started or has failed
  // to start (with the failure's text). Never blocks the calling thread.
  virtual void show(const std::string& path, std::function<void(Result<void>)> started) = 0;
};

// The desktop's file manager of the platform's backend.
std::shared_ptr<FileManager> desktop_file_manager();

}  // namespace vantrel
