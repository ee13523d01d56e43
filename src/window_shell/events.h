#pragma once
// Event listeners registered by pages (`plugin:event|listen`), emission to a label, and the
// `event` plugin that the shell always carries.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "window_shell/plugin.h"

namespace vantrel {

// Letters, digits, "-", "/", ":" and "_", at least one character.
bool is_valid_event_name(std::string_view name);

struct EventTarget {
  // "Any" matches every label; the other kinds name one label.
  enum class Kind { Any, AnyLabel, Window, Webview, WebviewWindow };
  Kind kind = Kind::Any;
  std::string label;

  static Result<EventTarget> from_json(const Json& value);
  bool matches(const std::string& label) const;
};

struct Listener {
  std::uint32_t id = 0;
  std::string event;
  EventTarget target;
  std::uint32_t handler = 0;  // the page's callback number
  std::string webview_label;  // where the page that listens lives
};

class EventListeners {
 public:
  std::uint32_t add(std::string event, EventTarget target, std::uint32_t handler, std::string webview_label);
  void remove(const std::string& event, std::uint32_t id);
  // The web view's page is gone (navigation, reload): its listeners go with it.
  void forget_webview(const std::string& webview_label);
  // Listeners of `event` whose target is any label or `target_label`.
  std::vector<Listener> matching(const std::string& target_label, const std::string& event) const;

 private:
  mutable std::mutex mutex_;
  std::uint32_t next_id_ = 1;
  std::vector<Listener> listeners_;
};

// The script that delivers one event to one listener in its page.
std::string event_delivery_script(const Listener& listener, const Json& payload);

class EventPlugin final : public Plugin {
 public:
  explicit EventPlugin(EventListeners& listeners) : listeners_(listeners) {}
  std::string name() const override { return "event"; }
  bool handle(const std::string& command, CommandRequest& request, App& app) override;

 private:
  EventListeners& listeners_;
};

}  // namespace vantrel
