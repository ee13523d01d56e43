#pragma once
// Texts of the window shell that reach the page or the terminal. Tests compare against these.
#include <string>

namespace vantrel::shell_text {

inline std::string command_not_found(const std::string& name) { return "Command " + name + " not found"; }
inline std::string not_allowed_by_acl(const std::string& name) { return "Command " + name + " not allowed by ACL"; }
inline std::string plugin_not_found(const std::string& plugin) { return "plugin " + plugin + " not found"; }
inline std::string invalid_event_name(const std::string& name) {
  return "only alphanumeric, '-', '/', ':', '_' permitted for event names: " + name;
}
inline std::string state_already_managed(const std::string& type) {
  return "state for type '" + type + "' is already being managed";
}
inline std::string invalid_body(const std::string& command, const std::string& why) {
  return "invalid args for command `" + command + "`: " + why;
}

// One line on standard error for a refused channel request; it never names a key.
inline constexpr const char* kRefusedWrongKey = "vantrel: refused a command request that carried a wrong channel key";
inline constexpr const char* kRefusedOrigin =
    "vantrel: refused a command request from a page the application did not serve";

}  // namespace vantrel::shell_text
