/*
 * Strips an event's JSON in place by erasing named fields and cutting paths down to file names.
 * scrub_event clears the top level first, then goes through debug images, the message, exceptions
 * with their frames, and contexts. Fields that no rule names pass through unchanged, so a new kind
 * of field needs its own rule here.
 */
#include "crash_reporting/scrub.h"

#include <array>

namespace vantrel::crash_reporting {

namespace {

constexpr const char* kPlainMessage = "Application error";

// Context keys that carry the machine's name. The device context's "name" is the host name on a
// desktop, whoever filled it in (the shell or the page through the scope).
constexpr std::array kHostKeys{"hostname", "host_name", "server_name"};

// Fields of a debug image of any kind that hold a path or an address of a file.
constexpr std::array kImagePathKeys{"code_file", "debug_file", "name"};

// Text without a separator is left as it is, and so are missing keys and values that are not
// strings. "/usr/lib/libc.so.6" becomes "libc.so.6", and a path that ends in a separator becomes
// empty.
void shorten(Event& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return;
  auto& text = it->get_ref<std::string&>();
  auto last = last_path_component(text);
  if (last.size() != text.size()) text = std::move(last);
}

// Exceptions come either as a bare array or as an object with a "values" array. An empty list
// counts as no exception.
bool has_exception(const Event& event) {
  auto it = event.find("exception");
  if (it == event.end()) return false;
  if (it->is_array()) return !it->empty();
  auto values = it->find("values");
  return values != it->end() && values->is_array() && !values->empty();
}

void scrub_frame(Event& frame, bool javascript) {
  if (!frame.is_object()) return;
  frame.erase("vars");
  frame.erase("pre_context");
  frame.erase("post_context");
  frame.erase("context_line");
  frame.erase("abs_path");
  shorten(frame, "package");
  auto name = frame.find("filename");
  if (name == frame.end() || !name->is_string()) return;
  auto& file = name->get_ref<std::string&>();
  auto cut = file.find_first_of("?#");
  if (cut != std::string::npos) file.resize(cut);
  shorten(frame, "filename");
  if (javascript && file.size() >= 3 && file.compare(file.size() - 3, 3, ".js") == 0) {
    frame["abs_path"] = "app:///assets/" + file;
  }
}

// The "type" stays, so the failure can still be told apart without its text.
void scrub_exception(Event& exception, bool javascript) {
  if (!exception.is_object()) return;
  exception.erase("value");
  exception.erase("raw_stacktrace");
  auto stack = exception.find("stacktrace");
  if (stack == exception.end() || !stack->is_object()) return;
  auto frames = stack->find("frames");
  if (frames == stack->end() || !frames->is_array()) return;
  for (auto& frame : *frames) scrub_frame(frame, javascript);
}

// Accepts the same two shapes as has_exception. The pointer leads into `event` and holds only
// while its "exception" is not replaced.
Event* exception_list(Event& event) {
  auto it = event.find("exception");
  if (it == event.end()) return nullptr;
  if (it->is_array()) return &*it;
  auto values = it->find("values");
  return values != it->end() && values->is_array() ? &*values : nullptr;
}

void scrub_contexts(Event& event) {
  auto contexts = event.find("contexts");
  if (contexts == event.end() || !contexts->is_object()) return;
  for (auto& [kind, context] : contexts->items()) {
    if (!context.is_object()) continue;
    for (const char* key : kHostKeys) context.erase(key);
    // A device context may be stored under another key, so its "type" is checked as well. Other
    // contexts keep their "name".
    if (kind == "device" || context.value("type", "") == "device") context.erase("name");
  }
}

}  // namespace

std::string last_path_component(const std::string& path) {
  auto last = path.find_last_of("/\\");
  return last == std::string::npos ? path : path.substr(last + 1);
}

std::optional<Event> scrub_event(Event event) {
  if (!event.is_object()) return event;
  event.erase("user");
  event.erase("server_name");
  event.erase("request");
  event.erase("transaction");
  event.erase("breadcrumbs");
  event.erase("extra");
  event.erase("threads");

  auto meta = event.find("debug_meta");
  if (meta != event.end() && meta->is_object()) {
    auto images = meta->find("images");
    if (images != meta->end() && images->is_array()) {
      for (auto& image : *images) {
        if (!image.is_object()) continue;
        for (const char* key : kImagePathKeys) shorten(image, key);
      }
    }
  }

  // An event with an exception is described by that exception and loses its message. Any other
  // event, including one with an empty exception list, gets the fixed text in place of its own.
  if (has_exception(event)) {
    event.erase("message");
  } else {
    event["message"] = kPlainMessage;
  }
  event.erase("logentry");
  event.erase("tags");
  event.erase("culprit");

  bool javascript = event.value("platform", "") == "javascript";
  if (auto* exceptions = exception_list(event)) {
    for (auto& exception : *exceptions) scrub_exception(exception, javascript);
  }
  scrub_contexts(event);
  return event;
}

std::optional<Event> drop_breadcrumb(Event) { return std::nullopt; }

}  // namespace vantrel::crash_reporting
