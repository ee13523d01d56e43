/*
 * Gives one executable two roles. A normal process starts the monitor and then installs the crash
 * handler with the monitor's socket path; the monitor process serves its parent, captures an event
 * for each dump and exits. During a capture, the hook's processors are published through a
 * thread-local pointer, which process_event reads on the same thread.
 */
#include "crash_reporting/minidump_integration.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "crash_reporting/monitor/crash_handler.h"
#include "crash_reporting/monitor/monitor_process.h"
#include "crash_reporting/monitor/monitor_server.h"

namespace vantrel::crash_reporting {

namespace {

constexpr auto kSendTimeout = std::chrono::seconds(10);

// The processors of the minidump event being captured on this thread.
thread_local const std::vector<EventProcessor>* capturing = nullptr;

std::string read_file(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// This process's own arguments after the program name.
std::vector<std::string> own_arguments() {
  auto text = read_file("/proc/self/cmdline");
  std::vector<std::string> out;
  // Arguments end in a zero byte: "app", 0, "-v", 0 gives "app" and "-v", and the first is then
  // dropped. Empty arguments are kept.
  for (std::size_t at = 0; at < text.size();) {
    auto end = text.find('\0', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (!out.empty()) out.erase(out.begin());
  return out;
}

}  // namespace

bool MinidumpIntegration::is_monitor() const { return crash_monitor::is_monitor_process(); }

void MinidumpIntegration::start(Client& client) {
  // Must come first: serve never returns, so the monitor does not go on to start a monitor of its
  // own.
  if (is_monitor()) serve(client);
  std::string error;
  auto monitor = crash_monitor::start_monitor(pass_arguments_ ? own_arguments() : std::vector<std::string>{}, error);
  if (!monitor) {
    std::fprintf(stderr, "crash monitor: %s\n", error.c_str());
    return;
  }
  // Needs the socket path, so it follows the monitor's start. A failure of either is only printed,
  // and the program runs on.
  if (!crash_monitor::install_crash_handler(monitor->socket_path))
    std::fprintf(stderr, "crash monitor: the crash handler could not be installed\n");
}

void MinidumpIntegration::serve(Client& client) {
  namespace cm = crash_monitor;
  auto settings = cm::parse_monitor_settings(std::getenv(cm::kServerVariable), std::getenv(cm::kPidVariable));
  int status = cm::kCannotServe;
  if (settings) {
    status = cm::serve_parent(*settings, [&](const std::string& path) { capture_minidump(client, path); });
  } else {
    std::fprintf(stderr, "crash monitor: %s or %s is not set or malformed\n", cm::kServerVariable, cm::kPidVariable);
  }
  // _exit skips exit handlers and stdio flushing, so the client is closed and the streams are
  // flushed by hand first.
  client.close(kSendTimeout);
  std::fflush(nullptr);
  _exit(status);
}

void MinidumpIntegration::capture_minidump(Client& client, const std::string& path) {
  CaptureScope scope;
  // The dump's bytes are read only when the hook leaves the dump attached: the program's hook
  // maps the file and takes the attachment off, so a dump of any size is never copied.
  scope.attachments.push_back({std::filesystem::path(path).filename().string(), "application/x-dmp", "event.minidump"});
  if (before_capture_) before_capture_(scope, path);
  // Runs after the hook: a removed attachment means no read, and bytes the hook filled in are
  // kept.
  for (auto& attachment : scope.attachments)
    if (attachment.attachment_type == "event.minidump" && attachment.bytes.empty()) attachment.bytes = read_file(path);
  // Points into the local scope, so it is reset before the scope ends. Moving the attachments out
  // below leaves the processors in place.
  capturing = &scope.event_processors;
  client.capture_event(Event{{"level", "fatal"}}, std::move(scope.attachments));
  capturing = nullptr;
  client.flush(kSendTimeout);
}

std::optional<Event> MinidumpIntegration::process_event(Event event) {
  // Outside a capture the event passes unchanged; otherwise each processor gets the result of the
  // one before it.
  if (capturing)
    for (const auto& process : *capturing) event = process(std::move(event));
  return event;
}

}  // namespace vantrel::crash_reporting
