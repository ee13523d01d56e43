#pragma once
// The source-file store: every picked or dropped path, kept under an opaque token so that the
// interface never sees a path. One per process, shared by the drop handler and the commands.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "files/file_ops.h"
#include "files/guarded.h"
#include "files/token.h"
#include "window_shell/file_handoff.h"
#include "window_shell/file_manager.h"
#include "window_shell/result.h"

namespace vantrel {

// What the interface receives for one registered path.
struct Source {
  std::string token;
  std::string name;  // the path's final component as text (U+FFFD for bytes that are not UTF-8)
};

using Json = nlohmann::ordered_json;  // keeps keys in the order they were written

// {"token":…,"name":…}, the keys inserted in that order.
Json to_json(const Source& source);
Json to_json(const std::vector<Source>& sources);

class SourceFiles {
 public:
  // The program's store: system calls, the desktop's file manager, random tokens.
  explicit SourceFiles(std::shared_ptr<FileManager> manager);
  SourceFiles(std::shared_ptr<files::FileOps> ops, std::shared_ptr<FileManager> manager, files::TokenSource tokens);

  // One token per path that has a file name, in path order; paths without one are skipped.
  // Nothing looks at what the path names. The whole batch is registered under one holding of
  // the lock.
  Result<std::vector<Source>> register_paths(const std::vector<std::string>& paths);
  // A copy of the path registered under `token`.
  Result<std::string> path(const std::string& token);
  // Forgets `token`; an unknown token is no error.
  Result<void> release(const std::string& token);

  // The file's bytes, up to 100 MiB. Blocks on the disk: run it on a blocking thread.
  Result<std::vector<std::uint8_t>> read(const std::string& token);
  // The file opened and checked like `read`, for a page that reads the bytes itself.
  Result<std::shared_ptr<FileHandoff>> open(const std::string& token);
  // Shows the file in the file manager without waiting for it: anything but an existing
  // regular file (links followed) is refused at once. `done` is called exactly once, on the
  // calling (main) thread, now or when showing has started.
  void reveal(const std::string& token, std::function<void(Result<void>)> done);

 private:
  std::shared_ptr<files::FileOps> ops_;
  std::shared_ptr<FileManager> manager_;
  files::TokenSource tokens_;
  files::Guarded<std::unordered_map<std::string, std::string>> map_;
};

}  // namespace vantrel
