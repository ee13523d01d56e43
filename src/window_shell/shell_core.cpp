/*
 * Holds the plugins and handlers taken from the builder and routes each command request to one of
 * them. A name starting with "plugin:" goes through the permission table and then to the plugin it
 * names; other names go to the dispatcher without that check here. A handler that declines by
 * returning false gets a "not found" answer sent for it.
 */
#include "window_shell/shell_core.h"

#include "window_shell/messages.h"

namespace vantrel {

ShellCore::ShellCore(Builder builder, std::shared_ptr<const ApplicationContext> context)
    : context_(std::move(context)),
      states_(std::move(builder.states_)),
      content_process_handler_(std::move(builder.content_process_handler_)),
      webview_handlers_(std::move(builder.webview_handlers_)),
      dispatcher_(std::move(builder.dispatcher_)) {
  // The shell's own event facility comes first; the program's plugins follow in their order.
  plugins_.push_back(std::make_unique<EventPlugin>(listeners_));
  for (auto& p : builder.plugins_) {
    if (p->name() == "event") continue;  // the shell's own facility cannot be replaced
    plugins_.push_back(std::move(p));
  }
}

Result<void> ShellCore::initialize_plugins(App& app) {
  // Stops at the first failure, so the plugins after it are never initialised.
  for (auto& p : plugins_) {
    auto r = p->initialize(app);
    if (!r.ok()) return fail("plugin " + p->name() + " failed to initialise: " + r.error());
  }
  return {};
}

std::vector<std::string> ShellCore::plugin_names() const {
  std::vector<std::string> names;
  for (const auto& p : plugins_) names.push_back(p->name());
  return names;
}

std::vector<std::string> ShellCore::plugin_page_scripts() const {
  std::vector<std::string> scripts;
  for (const auto& p : plugins_) {
    auto script = p->page_script();
    if (!script.empty()) scripts.push_back(std::move(script));
  }
  return scripts;
}

void ShellCore::route(App& app, CommandRequest request) {
  static constexpr std::string_view kPrefix = "plugin:";
  if (request.name.starts_with(kPrefix)) {
    const std::string rest = request.name.substr(kPrefix.size());
    const auto bar = rest.find('|');
    const std::string plugin_name = rest.substr(0, bar);
    // "plugin:a|b" gives plugin `a` and command `b`; without a bar the whole rest is the plugin
    // name and the command is empty.
    const std::string command = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
    // Checked with the full name before the plugin lookup, so an unknown plugin without a grant is
    // answered as not allowed, not as missing.
    if (!context_->permissions.allows(request.name, request.window_label, request.local_origin)) {
      request.answer(Answer::failure(shell_text::not_allowed_by_acl(request.name)));
      return;
    }
    for (auto& p : plugins_) {
      if (p->name() != plugin_name) continue;
      // Copied first because the handler gets the request by reference and may move from it, yet a
      // refusal must still be answered.
      auto responder = request.responder;
      if (!p->handle(command, request, app))
        responder->respond(Answer::failure(shell_text::command_not_found(command)));
      return;
    }
    request.answer(Answer::failure(shell_text::plugin_not_found(plugin_name)));
    return;
  }
  auto responder = request.responder;
  const std::string name = request.name;
  if (!dispatcher_ || !dispatcher_(app, request))
    responder->respond(Answer::failure(shell_text::command_not_found(name)));
}

void ShellCore::webview_event(App& app, WebView& webview, const DragEvent& event) {
  for (auto& h : webview_handlers_) h(app, webview, event);
}

void ShellCore::content_process_terminated(App& app, WebView& webview) {
  // Without a handler of the program's own, the page is reloaded.
  if (content_process_handler_) {
    content_process_handler_(app, webview);
  } else {
    (void)webview.reload();
  }
}

}  // namespace vantrel
