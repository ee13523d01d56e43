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

 private:
  std::shared_ptr<files::FileOps> ops_;
  files::TokenSource tokens_;
  files::Guarded<std::unordered_map<std::string, files::Descriptor>> folders_;
};

}  // namespace vantrel
