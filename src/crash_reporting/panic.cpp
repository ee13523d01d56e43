/*
 * Turns a call of std::terminate into one fatal event and then ends the process. on_terminate
 * builds the event with panic_event, prints its text, captures it and flushes the client before
 * leaving. std::_Exit runs no destructors or exit handlers, so whatever is still queued after the
 * flush is lost.
 */
#include "crash_reporting/panic.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "crash_reporting/client.h"

namespace vantrel::crash_reporting {

namespace {

constexpr auto kFlushTimeout = std::chrono::seconds(2);
// A deeper stack loses its outermost frames, because backtrace fills the array from the innermost
// one.
constexpr int kMaxFrames = 128;
// The status of a failure that was reported: the process ends without a signal, so the crash
// handler does not report the same failure a second time as a native crash.
constexpr int kPanicStatus = 101;

// The demangler allocates its text with malloc, so it is released with free. "St13runtime_error"
// becomes "std::runtime_error", while a name that is not mangled, such as "main", comes back
// unchanged.
std::string demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && text ? std::string(text.get()) : std::string(name);
}

std::string address(void* value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(value)));
  return text;
}

// The calling thread's frames, outermost first as the service expects them.
Event stack_frames() {
  void* addresses[kMaxFrames];
  int n = backtrace(addresses, kMaxFrames);
  Event frames = Event::array();
  for (int i = n - 1; i >= 0; --i) {
    Event frame;
    Dl_info info{};
    // An address that belongs to no loaded object keeps only its "instruction_addr", and one
    // without a matching symbol has no "function".
    if (dladdr(addresses[i], &info) != 0) {
      if (info.dli_sname) frame["function"] = demangle(info.dli_sname);
      if (info.dli_fname) frame["package"] = info.dli_fname;
      if (info.dli_saddr) frame["symbol_addr"] = address(info.dli_saddr);
    }
    frame["instruction_addr"] = address(addresses[i]);
    frames.push_back(std::move(frame));
  }
  return frames;
}

// Only the first caller reports. A terminate raised while the event is being built or sent goes
// straight to the exit instead of starting over.
[[noreturn]] void on_terminate() {
  static std::atomic<bool> entered{false};
  if (!entered.exchange(true)) {
    auto event = panic_event();
    // The text must be read before the next statement moves the event away.
    std::fprintf(stderr, "terminate called: %s\n", event["exception"]["values"][0]["value"].get<std::string>().c_str());
    capture_event(std::move(event));
    if (auto client = current_client()) client->flush(kFlushTimeout);
  }
  std::_Exit(kPanicStatus);
}

}  // namespace

// The exception is thrown again because only a catch clause can reach its what(). A
// std::runtime_error("disk full") gives that text as the value; `throw 42` gives type "int" and
// the value "an exception of type int".
Event panic_event() {
  Event exception;
  std::string value = "terminate called without an active exception";
  std::string type = "std::terminate";
  if (auto current = std::current_exception()) {
    auto* thrown = abi::__cxa_current_exception_type();
    type = thrown ? demangle(thrown->name()) : "unknown exception";
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      value = e.what();
    } catch (...) {
      value = "an exception of type " + type;
    }
  }
  exception["type"] = type;
  exception["value"] = value;
  exception["mechanism"] = {{"type", "panic"}, {"handled", false}};
  exception["stacktrace"] = {{"frames", stack_frames()}};
  Event event;
  event["level"] = "fatal";
  event["exception"] = {{"values", Event::array({exception})}};
  return event;
}

void install_panic_handler() { std::set_terminate(on_terminate); }

}  // namespace vantrel::crash_reporting
