#pragma once
// The crash monitor's part of the client: in a normal process `start` launches the monitor
// (a second copy of this executable) and installs the crash handler; in the monitor process it
// serves the parent and never returns.
#include <functional>
#include <string>
#include <vector>

#include "crash_reporting/capture_scope.h"
#include "crash_reporting/client.h"

namespace vantrel::crash_reporting {

using BeforeCapture = std::function<void(CaptureScope& scope, const std::string& minidump_path)>;

class MinidumpIntegration : public Integration {
 public:
  std::string name() const override { return "minidump"; }
  // Whether this process was started as the crash monitor (its variable is present).
  bool is_monitor() const;
  // Whether the monitor gets the program's command-line arguments (on by default).
  void set_pass_arguments(bool pass) { pass_arguments_ = pass; }
  bool pass_arguments() const { return pass_arguments_; }
  void set_before_capture(BeforeCapture hook) { before_capture_ = std::move(hook); }
  void start(Client& client) override;
  // Runs the processors the hook added, on the minidump's event only.
  std::optional<Event> process_event(Event event) override;
  // Captures the fatal event of the dump at `path` through the before-capture hook; the
  // monitor calls it for each dump it writes.
  void capture_minidump(Client& client, const std::string& path);

 private:
  [[noreturn]] void serve(Client& client);

  bool pass_arguments_ = true;
  BeforeCapture before_capture_;
};

}  // namespace vantrel::crash_reporting
