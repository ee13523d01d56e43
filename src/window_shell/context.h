#pragma once
// The compiled configuration the window shell is built from: identity, windows, the pages'
// security policy, plugin settings and the resolved plugin-command grants.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "window_shell/http_answer.h"

namespace vantrel {

using Json = nlohmann::ordered_json;  // keeps keys in the order they were written

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string package_name;
};

struct WindowConfig {
  std::string label;
  std::string url;  // relative: a path of the asset scheme
  std::string title;
  int width = 800;
  int height = 600;
};

// One resolved grant: a plugin command that pages of windows matching `window_pattern` may
// call, only when the page was served by the shell itself (local origin).
struct Grant {
  std::string command;
  std::string window_pattern;  // a glob: `*` matches any run of characters
  bool local_origin_only = true;
};

class PermissionTable {
 public:
  PermissionTable() = default;
  PermissionTable(std::vector<std::string> manifests, std::vector<Grant> grants)
      : manifests_(std::move(manifests)), grants_(std::move(grants)) {}

  bool allows(std::string_view command, std::string_view window_label, bool local_origin) const;
  const std::vector<std::string>& manifests() const { return manifests_; }
  const std::vector<Grant>& grants() const { return grants_; }

 private:
  std::vector<std::string> manifests_;
  std::vector<Grant> grants_;
};

bool glob_matches(std::string_view pattern, std::string_view text);

// Answers one address of the asset scheme; called on task-pool threads, so it must be pure.
using AssetServer = std::function<HttpAnswer(std::string_view uri)>;

struct ApplicationContext {
  Identity identity;
  std::vector<WindowConfig> windows;
  std::string csp;
  Json plugins = Json::object();  // configuration by plugin name
  PermissionTable permissions;
  // The asset scheme: its name, host and the handler that serves the embedded files.
  std::string asset_scheme = "vantrel";
  std::string asset_host = "localhost";
  AssetServer serve_asset;

  // "vantrel://localhost"
  std::string origin() const { return asset_scheme + "://" + asset_host; }
};

}  // namespace vantrel
