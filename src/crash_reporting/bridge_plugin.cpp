/*
 * Carries error reports from the page to the process's current client. BridgePlugin picks a
 * SentryBridge method by command name; the method reads one argument, hands it to the client and
 * answers null or the argument's error. While there is no client, known commands are answered with
 * null and their data is dropped, so the page sees no failure. content_process_event stands apart:
 * it only builds an event and leaves capturing to its caller.
 */
#include "crash_reporting/bridge_plugin.h"

#include "crash_reporting/envelope.h"
#include "crash_reporting/messages.h"

namespace vantrel::crash_reporting {

namespace {

// The scope keys the page may set; each replaces what the scope held under it.
constexpr const char* kScopeKeys[] = {"user", "tags", "extra", "contexts"};

}  // namespace

std::string SentryBridge::page_script() const {
  if (!options_.inject_script || options_.script.empty()) return {};
  Json settings = {{"dsn", options_.dsn}, {"debug", options_.script_debug}};
  // The options are assigned ahead of the script so that they exist when it runs.
  return "window.__VANTREL_SENTRY_OPTIONS__ = " + settings.dump() + ";\n" + options_.script;
}

Answer SentryBridge::envelope(Client& client, const CommandRequest& request) const {
  static const std::string command = "plugin:sentry|envelope";
  std::string bytes;
  if (auto as_text = request.args.text(command, "envelope")) {
    bytes = as_text.value();
  } else if (auto raw = request.args.bytes(command, "envelope")) {
    bytes.assign(raw.value().begin(), raw.value().end());
  } else {
    // as_text is still in scope here, so when both readings fail the page gets the error of the
    // text attempt.
    return Answer::failure(as_text.error());
  }
  auto parsed = parse_envelope(bytes);
  if (!parsed) {
    // Bytes that do not parse are forwarded unchanged instead of being dropped.
    Envelope raw;
    raw.raw = std::move(bytes);
    client.send_envelope(std::move(raw));
  } else if (auto event = find_event(*parsed)) {
    // Only this path gives the page's event the scope data, the integrations and before_send;
    // send_envelope goes straight to the transport. Just the event is taken from the envelope.
    client.capture_event(std::move(*event));
  } else {
    client.send_envelope(std::move(*parsed));
  }
  return Answer::null();
}

Answer SentryBridge::breadcrumb(Client& client, const CommandRequest& request) const {
  auto value = request.args.value("plugin:sentry|breadcrumb", "breadcrumb");
  if (!value) return Answer::failure(value.error());
  client.add_breadcrumb(std::move(value.value()));
  return Answer::null();
}

Answer SentryBridge::scope(Client& client, const CommandRequest& request) const {
  auto value = request.args.value("plugin:sentry|scope", "scope");
  if (!value) return Answer::failure(value.error());
  const Json& changes = value.value();
  // Anything but an object changes nothing, yet still counts as success.
  if (!changes.is_object()) return Answer::null();
  client.configure_scope([&](Scope& scope) {
    // Must stay in the order of kScopeKeys, since one index selects both key and field. With
    // {"user": null} the user is cleared, while the absent tags keep their values.
    Event* fields[] = {&scope.user, &scope.tags, &scope.extra, &scope.contexts};
    for (std::size_t i = 0; i < std::size(kScopeKeys); ++i) {
      auto it = changes.find(kScopeKeys[i]);
      if (it == changes.end()) continue;
      *fields[i] = it->is_object() ? *it : Event::object();
    }
  });
  return Answer::null();
}

bool BridgePlugin::handle(const std::string& command, CommandRequest& request, App&) {
  using Handler = Answer (SentryBridge::*)(Client&, const CommandRequest&) const;
  Handler handler = command == "envelope"     ? &SentryBridge::envelope
                    : command == "breadcrumb" ? &SentryBridge::breadcrumb
                    : command == "scope"      ? &SentryBridge::scope
                                              : nullptr;
  // Leaves the request unanswered, which the false result tells the caller.
  if (!handler) return false;
  // This shared pointer keeps the client alive through the handler, even if another one is bound
  // meanwhile.
  auto client = current_client();
  request.answer(client ? ((*bridge_).*handler)(*client, request) : Answer::null());
  return true;
}

Event content_process_event(const WebView& webview) {
  std::string message = text::kContentProcessExited;
  // The text must contain "{}": otherwise find gives npos and replace throws.
  message.replace(message.find("{}"), 2, text::kAbnormalExit);
  Event event;
  event["level"] = "warning";
  event["message"] = message;
  event["tags"] = {{"webview", webview.label()}, {"window", webview.window_label()}};
  return event;
}

}  // namespace vantrel::crash_reporting
