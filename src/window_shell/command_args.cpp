/*
 * Reads the JSON object of a command's arguments and hands out single values, with error sentences
 * that name the command and the key. `BodyScanner` sorts each top-level value into one of two
 * maps: arrays of plain byte numbers go to `byte_values_`, the rest to `values_`.
 * `resolve_attachments` then replaces marker objects with the buffers that were sent beside the
 * JSON. A key sits in just one of the maps, so the getters look in both before they call it
 * missing.
 */
#include "window_shell/command_args.h"

#include <optional>

namespace vantrel {

namespace {

const char* kind_name(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "boolean";
    case Json::value_t::string: return "string";
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::number_float: return "floating point";
    default: return "integer";
  }
}

}  // namespace

// Scalars are shown with their value, other kinds by name alone: 300 gives "integer `300`", while
// an object gives "map".
std::string describe_json(const Json& v) {
  switch (v.type()) {
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::string: return "string " + v.dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + v.dump() + "`";
    default: return kind_name(v);
  }
}

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Walks a request body: one JSON object whose values are handed to nlohmann-json, except
// arrays of plain byte numbers, which are read straight into a buffer. A 150 MiB export
// arrives as a half-gigabyte array of numbers; a generic tree or SAX parse of it takes
// seconds and gigabytes, this takes a single pass.
class BodyScanner {
 public:
  explicit BodyScanner(std::string_view body) : s_(body) {}

  Result<void> object(std::map<std::string, Json>& values, std::map<std::string, std::vector<std::uint8_t>>& bytes) {
    skip_space();
    if (!eat('{')) return fail("invalid type: expected a map of arguments");
    skip_space();
    if (eat('}')) return end_of_body();
    for (;;) {
      skip_space();
      auto key = string_value();
      if (!key.ok()) return fail(key.error());
      skip_space();
      if (!eat(':')) return error_here("expected ':'");
      skip_space();
      // An array is tried as bytes first. When `byte_array` refuses it the position is unchanged,
      // and `json_value` reads the same text again.
      if (peek() == '[') {
        std::vector<std::uint8_t> buffer;
        if (byte_array(buffer)) {
          // For a repeated key the last value wins, whichever map it belongs to:
          // `{"a":[1],"a":"x"}` ends with `a` in `values` alone. The erase keeps the key out of
          // the other map.
          values.erase(*key);
          bytes[*key] = std::move(buffer);
        } else {
          auto v = json_value();
          if (!v.ok()) return fail(v.error());
          bytes.erase(*key);
          values[*key] = std::move(*v);
        }
      } else {
        auto v = json_value();
        if (!v.ok()) return fail(v.error());
        bytes.erase(*key);
        values[*key] = std::move(*v);
      }
      skip_space();
      if (eat(',')) continue;
      if (eat('}')) return end_of_body();
      return error_here("expected ',' or '}'");
    }
  }

 private:
  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
  bool eat(char c) {
    if (peek() != c || pos_ >= s_.size()) return false;
    ++pos_;
    return true;
  }
  void skip_space() {
    while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
  }
  Failure error_here(const std::string& what) const {
    // `pos_` counts from 0, the message from 1.
    return fail("syntax error at byte " + std::to_string(pos_ + 1) + ": " + what);
  }
  Result<void> end_of_body() {
    skip_space();
    if (pos_ != s_.size()) return error_here("unexpected data after the arguments");
    return {};
  }

  // Reads `[n, n, …]` where every n is an integer 0..255 written plainly. On anything else it
  // leaves the position where it was and answers false.
  bool byte_array(std::vector<std::uint8_t>& out) {
    const char* p = s_.data() + pos_ + 1;  // past '['
    const char* const end = s_.data() + s_.size();
    auto skip = [&] {
      while (p < end && is_space(*p)) ++p;
    };
    skip();
    // An empty array counts as bytes too; `value` turns it back into `[]`.
    if (p < end && *p == ']') {
      pos_ = static_cast<std::size_t>(p + 1 - s_.data());
      return true;
    }
    // An element takes at least two characters, a digit and a comma or bracket, so half the
    // remaining length is enough and `push_back` never reallocates.
    out.reserve(static_cast<std::size_t>(end - p) / 2);  // untouched capacity costs no memory
    for (;;) {
      skip();
      const char* first = p;
      unsigned value = 0;
      while (p < end && p - first < 4 && *p >= '0' && *p <= '9') value = value * 10 + static_cast<unsigned>(*p++ - '0');
      const auto digits = p - first;
      // Up to four digits are read so that 1234 is seen to be too long. 256, -1 and 07 stop here
      // as well; 1.5 gets past with its 1 and fails at the dot further down.
      if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && *first == '0')) break;
      out.push_back(static_cast<std::uint8_t>(value));
      if (p < end && *p == ',') {
        ++p;
        continue;
      }
      skip();
      if (p < end && *p == ',') {
        ++p;
        continue;
      }
      if (p < end && *p == ']') {
        pos_ = static_cast<std::size_t>(p + 1 - s_.data());
        return true;
      }
      break;
    }
    // Gives back the large reservation before the same text is parsed as general JSON.
    out.clear();
    out.shrink_to_fit();
    return false;
  }

  // The extent of one JSON value starting here (strings and nesting respected), handed to
  // nlohmann-json, which also reports any syntax error in it.
  Result<Json> json_value() {
    const std::size_t start = pos_;
    int depth = 0;
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      // Outside brackets a string is the whole value. Inside them it is skipped in one go, so that
      // a bracket or comma within the text does not count.
      if (c == '"') {
        if (!skip_string()) break;
        if (depth == 0) break;
        continue;
      }
      if (c == '[' || c == '{') ++depth;
      if (c == ']' || c == '}') {
        // At depth 0 this bracket closes the enclosing object: in `{"a":12}` the value ends after
        // 12 and the `}` is left for `object`.
        if (depth == 0) break;
        --depth;
        ++pos_;
        if (depth == 0) break;
        continue;
      }
      if (depth == 0 && (c == ',' || is_space(c))) break;
      ++pos_;
    }
    try {
      // The scan above neither pairs bracket kinds nor checks literals; the parser does both. A
      // missing value arrives as empty text, which the parser refuses.
      return Json::parse(s_.substr(start, pos_ - start));
    } catch (const Json::exception& e) {
      return fail(e.what());
    }
  }

  bool skip_string() {
    ++pos_;  // opening quote
    while (pos_ < s_.size()) {
      const char c = s_[pos_++];
      if (c == '\\') {
        // Passes over the escaped character, so `\"` does not end the string. After a backslash at
        // the very end `pos_` is one past the size, which `substr` and the bounds checks allow
        // for.
        ++pos_;
      } else if (c == '"') {
        return true;
      }
    }
    return false;
  }

  Result<std::string> string_value() {
    if (peek() != '"') return error_here("expected a string key");
    const std::size_t start = pos_;
    if (!skip_string()) return error_here("unterminated string");
    try {
      return Json::parse(s_.substr(start, pos_ - start)).get<std::string>();
    } catch (const Json::exception& e) {
      return fail(e.what());
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

}  // namespace

Result<CommandArgs> CommandArgs::parse(std::string_view body) {
  CommandArgs args;
  // An empty or blank body means a command without arguments, not a syntax error.
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return args;
  // JSON text never holds a raw NUL; the JSON library would take one for the end of its input
  // and accept what came before it.
  if (const auto nul = body.find('\0'); nul != std::string_view::npos) {
    return fail("syntax error at byte " + std::to_string(nul + 1) + ": unexpected NUL byte");
  }
  BodyScanner scanner(body);
  auto scanned = scanner.object(args.values_, args.byte_values_);
  if (!scanned.ok()) return fail(scanned.error());
  return args;
}

CommandArgs CommandArgs::from_json(const Json& object) {
  CommandArgs args;
  if (!object.is_object()) return args;
  for (const auto& [key, value] : object.items()) args.values_[key] = value;
  return args;
}

// Looks at top-level values only; a marker is an object whose single key is `kAttachmentKey`. With
// two buffers, index 1 takes the second and index 2 fails. Buffers that no marker names are
// dropped. A failure can leave earlier markers already replaced, so the arguments must not be used
// after it.
Result<void> CommandArgs::resolve_attachments(std::vector<std::vector<std::uint8_t>> attachments) {
  std::vector<bool> used(attachments.size(), false);
  for (auto it = values_.begin(); it != values_.end();) {
    const Json& v = it->second;
    const bool marker = v.is_object() && v.size() == 1 && v.contains(kAttachmentKey);
    if (!marker) {
      ++it;
      continue;
    }
    const Json& index = v[kAttachmentKey];
    if (!index.is_number_unsigned() || index.get<std::uint64_t>() >= attachments.size() ||
        used[index.get<std::size_t>()]) {
      return fail("invalid byte attachment for `" + it->first + "`");
    }
    const auto i = index.get<std::size_t>();
    // The buffer is moved out below, so a second marker with the same index has to be refused.
    used[i] = true;
    byte_values_[it->first] = std::move(attachments[i]);
    it = values_.erase(it);
  }
  return {};
}

Failure CommandArgs::missing(const std::string& command, const std::string& key) const {
  return invalid(command, key, "command " + command + " missing required key " + key);
}

Failure CommandArgs::invalid(const std::string& command, const std::string& key, const std::string& why) {
  return fail("invalid args `" + key + "` for command `" + command + "`: " + why);
}

Result<std::string> CommandArgs::text(const std::string& command, const std::string& key) const {
  // An array of byte numbers is not in `values_`; without this test a key that is present would be
  // reported as missing.
  if (byte_values_.count(key)) return invalid(command, key, "invalid type: sequence, expected a string");
  auto it = values_.find(key);
  if (it == values_.end()) return missing(command, key);
  if (!it->second.is_string())
    return invalid(command, key, "invalid type: " + describe_json(it->second) + ", expected a string");
  return it->second.get<std::string>();
}

Result<bool> CommandArgs::boolean(const std::string& command, const std::string& key) const {
  if (byte_values_.count(key)) return invalid(command, key, "invalid type: sequence, expected a boolean");
  auto it = values_.find(key);
  if (it == values_.end()) return missing(command, key);
  if (!it->second.is_boolean())
    return invalid(command, key, "invalid type: " + describe_json(it->second) + ", expected a boolean");
  return it->second.get<bool>();
}

// The loop serves arrays held as JSON: those that came through `from_json` and those that
// `byte_array` refused. The first bad element ends it, so `[1,300]` fails with "integer `300`".
Result<std::vector<std::uint8_t>> CommandArgs::bytes(const std::string& command, const std::string& key) const {
  if (auto b = byte_values_.find(key); b != byte_values_.end()) return b->second;
  auto it = values_.find(key);
  if (it == values_.end()) return missing(command, key);
  const Json& v = it->second;
  if (!v.is_array()) return invalid(command, key, "invalid type: " + describe_json(v) + ", expected a sequence");
  std::vector<std::uint8_t> out;
  out.reserve(v.size());
  // An unsigned number above the signed 64-bit range turns negative in the conversion and is
  // refused like any other negative.
  for (const auto& e : v) {
    // Parsed numbers are unsigned; numbers of a JSON value built in the program may be signed.
    if (e.is_number_integer() && e.get<std::int64_t>() >= 0 && e.get<std::int64_t>() <= 255) {
      out.push_back(static_cast<std::uint8_t>(e.get<std::int64_t>()));
      continue;
    }
    if (e.is_number_integer()) return invalid(command, key, "invalid value: " + describe_json(e) + ", expected u8");
    return invalid(command, key, "invalid type: " + describe_json(e) + ", expected u8");
  }
  return out;
}

Result<std::vector<std::uint8_t>> CommandArgs::take_bytes(const std::string& command, const std::string& key) {
  // Moves the buffer out but leaves its key behind, so take each buffer once and do not read the
  // key afterwards.
  if (auto b = byte_values_.find(key); b != byte_values_.end()) return std::move(b->second);
  return bytes(command, key);
}

Result<Json> CommandArgs::value(const std::string& command, const std::string& key) const {
  if (auto b = byte_values_.find(key); b != byte_values_.end()) {
    // Rebuilds the array from its bytes: 1 and 2 become `[1,2]`. Each byte becomes a JSON element
    // of its own, so large buffers are better read through `bytes` or `take_bytes`.
    Json arr = Json::array();
    for (auto x : b->second) arr.push_back(x);
    return arr;
  }
  auto it = values_.find(key);
  if (it == values_.end()) return missing(command, key);
  return it->second;
}

}  // namespace vantrel
