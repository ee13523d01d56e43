#pragma once
// The export folder: the one folder the user chose, held open as a folder handle under a
// token, and the validated, exclusive writes into it. One per process.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "files/file_ops.h"
#include "files/guarded.h"
#include "files/token.h"
#include "window_shell/result.h"

namespace vantrel {

// What the interface receives for a chosen folder.
struct Selection {
  std::string token;
  std::string label;  // the folder's full path as text (U+FFFD for bytes that are not UTF-8)
};

// {"token":…,"label":…}, the keys inserted in that order.
nlohmann::ordered_json to_json(const Selection& selection);

// A file created for an export whose bytes are written by someone else (the page's web
// process, from the descriptor). `finish` makes it durable, or removes it.
struct PendingExport {
  files::Descriptor folder;  // the folder, held open even if another one is chosen meanwhile
  files::Descriptor file;
  std::string saved;  // the name it was created under
};

class ExportDirectories {
 public:
  ExportDirectories();
  ExportDirectories(std::shared_ptr<files::FileOps> ops, files::TokenSource tokens);

  // Opens `folder` and makes it the only chosen folder: every older token stops working.
  Result<Selection> choose(const std::string& folder);

  // Creates `name` inside the folder of `token` and writes `bytes` to permanent storage.
  // Answers the name it was saved under, or nothing when "skip" left an existing file alone.
  // The lock is held for the whole call.
  Result<std::optional<std::string>> write(const std::string& token, const std::string& name,
                                           std::span<const std::uint8_t> bytes, const std::string& conflict);

  // The same checks and the same exclusive creation for `size` bytes written later: answers the
  // created file, or nothing when "skip" left an existing file alone. The lock is held only
  // while the name is taken (the writer runs elsewhere, and the folder waits on the main loop).
  Result<std::optional<PendingExport>> create(const std::string& token, const std::string& name, std::uint64_t size,
                                              const std::string& conflict);
  // After the bytes were written and flushed into `pending.file` (`write_error` 0) or failed
  // (the error number): closes the file, flushes the folder and answers the saved name; on any
  // failure the file is removed and the error answered.
  Result<std::string> finish(PendingExport pending, int write_error);

 private:
  std::shared_ptr<files::FileOps> ops_;
  files::TokenSource tokens_;
  files::Guarded<std::unordered_map<std::string, files::Descriptor>> folders_;
};

}  // namespace vantrel
