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

// Builds the top-level object. Arrays directly under it start as byte buffers and turn into
// ordinary JSON the moment an element is not a byte.
class CommandArgsParser final : public nlohmann::json_sax<Json> {
 public:
  explicit CommandArgsParser(CommandArgs& out) : out_(out) {}

  std::string error;
  bool top_is_object = false;

  bool null() override { return scalar(Json(nullptr)); }
  bool boolean(bool v) override { return scalar(Json(v)); }
  bool number_integer(number_integer_t v) override {
    if (in_byte_array() && v >= 0 && v <= 255) return push_byte(static_cast<std::uint8_t>(v));
    return scalar(Json(v));
  }
  bool number_unsigned(number_unsigned_t v) override {
    if (in_byte_array() && v <= 255) return push_byte(static_cast<std::uint8_t>(v));
    return scalar(Json(v));
  }
  bool number_float(number_float_t v, const string_t&) override { return scalar(Json(v)); }
  bool string(string_t& v) override { return scalar(Json(std::move(v))); }
  bool binary(binary_t& v) override { return scalar(Json::binary(std::move(v))); }

  bool start_object(std::size_t) override {
    if (depth_ == 0) {
      top_is_object = true;
      ++depth_;
      return true;
    }
    leave_byte_mode();
    open(Json::object());
    return true;
  }
  bool key(string_t& k) override {
    if (depth_ == 1) {
      key_ = k;
    } else {
      pending_key_ = k;
    }
    return true;
  }
  bool end_object() override { return close(); }

  bool start_array(std::size_t) override {
    if (depth_ == 0) return reject("expected a map");
    if (depth_ == 1) {
      ++depth_;
      byte_mode_ = true;
      bytes_.clear();
      return true;
    }
    leave_byte_mode();
    open(Json::array());
    return true;
  }
  bool end_array() override {
    if (depth_ == 2 && byte_mode_) {
      byte_mode_ = false;
      --depth_;
      out_.values_.erase(key_);
      out_.byte_values_[key_] = std::move(bytes_);
      bytes_ = {};
      return true;
    }
    return close();
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    error = ex.what();
    return false;
  }

 private:
  bool in_byte_array() const { return byte_mode_ && depth_ == 2; }
  bool push_byte(std::uint8_t b) {
    bytes_.push_back(b);
    return true;
  }
  bool reject(const char* why) {
    error = why;
    return false;
  }

  // The current array held bytes so far; from now on it is a JSON array.
  void leave_byte_mode() {
    if (!in_byte_array()) return;
    byte_mode_ = false;
    Json arr = Json::array();
    for (auto b : bytes_) arr.push_back(b);
    bytes_.clear();
    --depth_;
    open(std::move(arr));
  }

  bool scalar(Json v) {
    if (depth_ == 0) return reject("expected a map");
    leave_byte_mode();
    if (stack_.empty()) {
      out_.byte_values_.erase(key_);
      out_.values_[key_] = std::move(v);
      return true;
    }
    insert(std::move(v));
    return true;
  }

  void open(Json container) {
    ++depth_;
    stack_.push_back(std::move(container));
    keys_.push_back(pending_key_);
  }

  void insert(Json v) {
    Json& top = stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
    } else {
      top[pending_key_] = std::move(v);
    }
  }

  bool close() {
    --depth_;
    if (stack_.empty()) return true;  // the top-level object itself
    Json done = std::move(stack_.back());
    stack_.pop_back();
    pending_key_ = keys_.back();
    keys_.pop_back();
    if (stack_.empty()) {
      out_.byte_values_.erase(key_);
      out_.values_[key_] = std::move(done);
    } else {
      insert(std::move(done));
    }
    return true;
  }

  CommandArgs& out_;
  int depth_ = 0;
  std::string key_;
  std::string pending_key_;
  std::vector<Json> stack_;
  std::vector<std::string> keys_;
  bool byte_mode_ = false;
  std::vector<std::uint8_t> bytes_;
};

Result<CommandArgs> CommandArgs::parse(std::string_view body) {
  CommandArgs args;
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return args;
  CommandArgsParser parser(args);
  const bool ok = Json::sax_parse(body.begin(), body.end(), &parser);
  if (!ok) return fail(parser.error.empty() ? "invalid command arguments" : parser.error);
  if (!parser.top_is_object) return fail("invalid type: expected a map of arguments");
  return args;
}

CommandArgs CommandArgs::from_json(const Json& object) {
  auto parsed = parse(object.dump());
  return parsed.ok() ? std::move(parsed.value()) : CommandArgs{};
}

bool CommandArgs::has(const std::string& key) const {
  return values_.count(key) || byte_values_.count(key);
}

Failure CommandArgs::missing(const std::string& command, const std::string& key) const {
  return invalid(command, key, "command " + command + " missing required key " + key);
}

Failure CommandArgs::invalid(const std::string& command, const std::string& key, const std::string& why) {
  return fail("invalid args `" + key + "` for command `" + command + "`: " + why);
}

Result<std::string> CommandArgs::text(const std::string& command, const std::string& key) const {
  if (byte_values_.count(key)) return invalid(command, key, "invalid type: sequence, expected a string");
  auto it = values_.find(key);
  if (it == values_.end()) return missing(command, key);
  if (!it->second.is_string()) return invalid(command, key, "invalid type: " + describe_json(it->second) + ", expected a string");
  return it->second.get<std::string>();
}

Result<bool> CommandArgs::boolean(const std::string& command, const std::string& key) const {
  if (byte_values_.count(key)) return invalid(command, key, "invalid type: sequence, expected a boolean");
  auto it = values_.find(key);
  if (it == values_.end()) return missing(command, key);
  if (!it->second.is_boolean()) return invalid(command, key, "invalid type: " + describe_json(it->second) + ", expected a boolean");
  return it->second.get<bool>();
}

Result<std::vector<std::uint8_t>> CommandArgs::bytes(const std::string& command, const std::string& key) const {
  if (auto b = byte_values_.find(key); b != byte_values_.end()) return b->second;
  auto it = values_.find(key);
  if (it == values_.end()) return missing(command, key);
  const Json& v = it->second;
  if (!v.is_array()) return invalid(command, key, "invalid type: " + describe_json(v) + ", expected a sequence");
  for (const auto& e : v) {
    if (e.is_number_unsigned() && e.get<std::uint64_t>() <= 255) continue;
    if (e.is_number_integer()) return invalid(command, key, "invalid value: " + describe_json(e) + ", expected u8");
    return invalid(command, key, "invalid type: " + describe_json(e) + ", expected u8");
  }
  return std::vector<std::uint8_t>{};
}

Result<std::vector<std::uint8_t>> CommandArgs::take_bytes(const std::string& command, const std::string& key) {
  if (auto b = byte_values_.find(key); b != byte_values_.end()) return std::move(b->second);
  return bytes(command, key);
}

Result<Json> CommandArgs::value(const std::string& command, const std::string& key) const {
  if (auto b = byte_values_.find(key); b != byte_values_.end()) {
    Json arr = Json::array();
    for (auto x : b->second) arr.push_back(x);
    return arr;
  }
  auto it = values_.find(key);
  if (it == values_.end()) return missing(command, key);
  return it->second;
}

}  // namespace vantrel
