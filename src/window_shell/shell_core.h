#pragma once
// The platform-neutral heart of the built application: the plugins in order, managed state,
// handlers, event listeners and the routing of every command request. Backends own one and
// feed it requests; tests drive it without any window.
#include <memory>
#include <string>
#include <vector>

#include "window_shell/builder.h"
#include "window_shell/context.h"
#include "window_shell/events.h"

namespace vantrel {

class ShellCore {
 public:
  ShellCore(Builder builder, std::shared_ptr<const ApplicationContext> context);

  // Initialises the plugins in registration order; the first failure is returned.
  Result<void> initialize_plugins(App& app);

  // Answers one command request exactly once (now, or later from a task).
  void route(App& app, CommandRequest request);

  void webview_event(App& app, WebView& webview, const DragEvent& event);
  void content_process_terminated(App& app, WebView& webview);

  const ApplicationContext& context() const { return *context_; }
  StateMap& states() { return states_; }
  EventListeners& listeners() { return listeners_; }
  std::vector<std::string> plugin_names() const;
  // The plugins' page scripts, in plugin order.
  std::vector<std::string> plugin_page_scripts() const;

 private:
  std::shared_ptr<const ApplicationContext> context_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  StateMap states_;
  ContentProcessHandler content_process_handler_;
  std::vector<WebViewEventHandler> webview_handlers_;
  CommandDispatcher dispatcher_;
  EventListeners listeners_;
};

}  // namespace vantrel
