/*
 * Lets pages register for named events and builds the script that brings one event to one
 * listener. EventPlugin checks the arguments of `listen`, stores a listener under a fresh id and
 * answers with that id, which `unlisten` needs again together with the event name. For an
 * emission, `matching` picks the listeners and event_delivery_script writes the call for one of
 * them. A mutex guards the listener list and the id counter.
 */
#include "window_shell/events.h"

#include <algorithm>

#include "window_shell/messages.h"

namespace vantrel {

bool is_valid_event_name(std::string_view name) {
  // all_of is true for an empty range, so emptiness needs its own test.
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return alnum || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

Result<EventTarget> EventTarget::from_json(const Json& value) {
  const char* expected = "invalid args `target` for command `listen`: ";
  if (!value.is_object() || !value.contains("kind") || !value["kind"].is_string()) {
    return fail(std::string(expected) + "expected an object with a `kind`");
  }
  const std::string kind = value["kind"].get<std::string>();
  EventTarget target;
  // `Any` returns before the label is looked at; the other kinds fail without a string label.
  if (kind == "Any") return target;
  if (kind == "AnyLabel")
    target.kind = Kind::AnyLabel;
  else if (kind == "Window")
    target.kind = Kind::Window;
  else if (kind == "Webview")
    target.kind = Kind::Webview;
  else if (kind == "WebviewWindow")
    target.kind = Kind::WebviewWindow;
  else
    return fail(std::string(expected) + "unknown variant `" + kind + "`");
  if (!value.contains("label") || !value["label"].is_string()) {
    return fail(std::string(expected) + "missing field `label`");
  }
  target.label = value["label"].get<std::string>();
  return target;
}

// The kind only separates `Any` from the rest: a Window target and a Webview target labelled
// "main" match the same emissions.
bool EventTarget::matches(const std::string& l) const { return kind == Kind::Any || label == l; }

std::uint32_t EventListeners::add(std::string event, EventTarget target, std::uint32_t handler,
                                  std::string webview_label) {
  std::lock_guard lock(mutex_);
  const std::uint32_t id = next_id_++;
  listeners_.push_back(Listener{id, std::move(event), std::move(target), handler, std::move(webview_label)});
  return id;
}

// Both must agree: a known id under another event's name removes nothing, and `unlisten` still
// answers null.
void EventListeners::remove(const std::string& event, std::uint32_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const Listener& l) { return l.id == id && l.event == event; });
}

void EventListeners::forget_webview(const std::string& webview_label) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const Listener& l) { return l.webview_label == webview_label; });
}

// Returns copies, so the result can be used without the lock; a copy may outlive the listener it
// was made from.
std::vector<Listener> EventListeners::matching(const std::string& target_label, const std::string& event) const {
  std::lock_guard lock(mutex_);
  std::vector<Listener> out;
  for (const auto& l : listeners_) {
    if (l.event == event && l.target.matches(target_label)) out.push_back(l);
  }
  return out;
}

// For handler 7, id 3, event "a" and payload 1 the call is runCallback(7,
// {"event":"a","id":3,"payload":1}). The `&&` makes the script do nothing in a page that lacks the
// internals object.
std::string event_delivery_script(const Listener& listener, const Json& payload) {
  Json message = {{"event", listener.event}, {"id", listener.id}, {"payload", payload}};
  // JSON is a valid script expression; invalid UTF-8 in texts is replaced rather than thrown.
  return "window.__VANTREL_INTERNALS__ && window.__VANTREL_INTERNALS__.runCallback(" +
         std::to_string(listener.handler) + ", " + message.dump(-1, ' ', false, Json::error_handler_t::replace) + ");";
}

namespace {

Result<std::uint32_t> read_u32(const CommandArgs& args, const std::string& command, const std::string& key) {
  auto v = args.value(command, key);
  if (!v.ok()) return fail(v.error());
  // Parsed JSON text gives an unsigned number only for a plain non-negative integer, so -1, 5.0
  // and 4294967296 (one above the limit) are all refused.
  if (!v->is_number_unsigned() || v->get<std::uint64_t>() > UINT32_MAX) {
    return fail("invalid args `" + key + "` for command `" + command + "`: invalid type: " + describe_json(*v) +
                ", expected u32");
  }
  return static_cast<std::uint32_t>(v->get<std::uint64_t>());
}

}  // namespace

// True means the request was answered, even with a failure; false leaves an unknown command
// unanswered. Each failed check returns at once, so a request never gets a second answer.
bool EventPlugin::handle(const std::string& command, CommandRequest& request, App&) {
  if (command == "listen") {
    auto event = request.args.text(command, "event");
    if (!event.ok()) return request.answer(Answer::failure(event.error())), true;
    if (!is_valid_event_name(*event))
      return request.answer(Answer::failure(shell_text::invalid_event_name(*event))), true;
    auto target_json = request.args.value(command, "target");
    if (!target_json.ok()) return request.answer(Answer::failure(target_json.error())), true;
    auto target = EventTarget::from_json(*target_json);
    if (!target.ok()) return request.answer(Answer::failure(target.error())), true;
    auto handler = read_u32(request.args, command, "handler");
    if (!handler.ok()) return request.answer(Answer::failure(handler.error())), true;
    // The web view label comes from the request, not from the page's arguments; forget_webview
    // later finds the listener by it.
    const auto id = listeners_.add(*event, *target, *handler, request.webview_label);
    request.answer(Answer::json(id));
    return true;
  }
  if (command == "unlisten") {
    auto event = request.args.text(command, "event");
    if (!event.ok()) return request.answer(Answer::failure(event.error())), true;
    if (!is_valid_event_name(*event))
      return request.answer(Answer::failure(shell_text::invalid_event_name(*event))), true;
    auto id = read_u32(request.args, command, "eventId");
    if (!id.ok()) return request.answer(Answer::failure(id.error())), true;
    listeners_.remove(*event, *id);
    request.answer(Answer::null());
    return true;
  }
  return false;
}

}  // namespace vantrel
