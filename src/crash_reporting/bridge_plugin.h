#pragma once
// The page's error-report bridge, the plugin "sentry": it injects the service's browser script
// into every page, takes the page's envelopes, breadcrumbs and scope changes through its
// commands, and reports a web content process that ended abnormally.
#include <memory>
#include <string>

#include "crash_reporting/client.h"
#include "window_shell/app.h"
#include "window_shell/plugin.h"

namespace vantrel::crash_reporting {

struct BridgeOptions {
  bool inject_script = true;
  bool script_debug = false;
  std::string script;  // the browser script, configured by the settings above and below
  std::string dsn;     // the endpoint the script's own client is set up with
};

// The shared plugin object: the client holds it as an integration, the window shell through a
// `BridgePlugin`.
class SentryBridge final : public Integration {
 public:
  explicit SentryBridge(BridgeOptions options) : options_(std::move(options)) {}
  std::string name() const override { return "sentry-bridge"; }

  // The text injected into the shell's pages (empty when injection is off).
  std::string page_script() const;

  // The three commands; each answers null, or an argument error.
  Answer envelope(Client& client, const CommandRequest& request) const;
  Answer breadcrumb(Client& client, const CommandRequest& request) const;
  Answer scope(Client& client, const CommandRequest& request) const;

 private:
  BridgeOptions options_;
};

class BridgePlugin final : public Plugin {
 public:
  explicit BridgePlugin(std::shared_ptr<SentryBridge> bridge) : bridge_(std::move(bridge)) {}
  std::string name() const override { return "sentry"; }
  std::string page_script() const override { return bridge_->page_script(); }
  bool handle(const std::string& command, CommandRequest& request, App& app) override;

 private:
  std::shared_ptr<SentryBridge> bridge_;
};

// The warning event for a web content process that ended abnormally.
Event content_process_event(const WebView& webview);

}  // namespace vantrel::crash_reporting
