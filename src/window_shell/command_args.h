#pragma once
// The arguments of one command: a JSON object decoded from the request body. Top-level arrays
// whose elements are all integers 0..255 are kept as compact byte buffers, so a large export
// (`bytes`) never becomes a JSON tree of millions of nodes.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "window_shell/result.h"

namespace vantrel {

using Json = nlohmann::ordered_json;  // keeps keys in the order they were written

inline constexpr const char* kAttachmentKey = "__vantrel_attachment__";

class CommandArgs {
 public:
  CommandArgs() = default;
  // Parses a request body. An empty body is an empty object. A body that is not a JSON object
  // fails with the decoder's description.
  static Result<CommandArgs> parse(std::string_view body);
  // The members of a JSON object from an in-process caller, as they are: arrays of bytes stay
  // JSON arrays and are converted when read. Anything but an object gives no arguments.
  static CommandArgs from_json(const Json& object);

  // Typed readers; failures carry the exact argument-error sentence for `command`.
  Result<std::string> text(const std::string& command, const std::string& key) const;
  Result<bool> boolean(const std::string& command, const std::string& key) const;
  Result<std::vector<std::uint8_t>> bytes(const std::string& command, const std::string& key) const;
  // Any JSON value (byte buffers come back as arrays of numbers).
  Result<Json> value(const std::string& command, const std::string& key) const;

  // Byte buffers that travelled beside the JSON text: every top-level value written as
  // {"__vantrel_attachment__": i} becomes attachment i. Fails on an index out of range or used
  // twice.
  Result<void> resolve_attachments(std::vector<std::vector<std::uint8_t>> attachments);

  // Moves a byte buffer out without copying (after a successful `bytes` check it cannot fail).
  Result<std::vector<std::uint8_t>> take_bytes(const std::string& command, const std::string& key);

 private:
  Failure missing(const std::string& command, const std::string& key) const;
  static Failure invalid(const std::string& command, const std::string& key, const std::string& why);

  std::map<std::string, Json> values_;
  std::map<std::string, std::vector<std::uint8_t>> byte_values_;
};

// serde-like description of a JSON value's type ("a string", "integer `5`", "map", …).
std::string describe_json(const Json& value);

}  // namespace vantrel
