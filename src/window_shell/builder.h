#pragma once
// What the program hands the window shell before it is built: plugins by name (in order),
// managed state by type, web-view handlers and the command dispatcher.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window_shell/app.h"
#include "window_shell/command.h"
#include "window_shell/messages.h"
#include "window_shell/plugin.h"

namespace vantrel {

using WebViewEventHandler = std::function<void(App&, WebView&, const DragEvent&)>;
using ContentProcessHandler = std::function<void(App&, WebView&)>;
// Takes the request (answering it now or later) or answers false without touching it; the
// shell then answers "Command {} not found".
using CommandDispatcher = std::function<bool(App&, CommandRequest&)>;

class Builder {
 public:
  // A second plugin of the same name takes the first one's place in the order.
  Builder& plugin(std::unique_ptr<Plugin> plugin);

  // Fails with "state for type '{}' is already being managed" when T is managed already.
  template <class T>
  Result<void> manage(std::shared_ptr<T> value, const std::string& type_name) {
    return states_.manage<T>(std::move(value), type_name);
  }

  Builder& on_content_process_terminated(ContentProcessHandler handler) {
    content_process_handler_ = std::move(handler);
    return *this;
  }
  Builder& on_webview_event(WebViewEventHandler handler) {
    webview_handlers_.push_back(std::move(handler));
    return *this;
  }
  Builder& invoke_handler(CommandDispatcher dispatcher) {
    dispatcher_ = std::move(dispatcher);
    return *this;
  }

  std::vector<std::string> plugin_names() const;

 private:
  friend class ShellCore;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  StateMap states_;
  ContentProcessHandler content_process_handler_;
  std::vector<WebViewEventHandler> webview_handlers_;
  CommandDispatcher dispatcher_;
};

}  // namespace vantrel
