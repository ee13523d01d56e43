#pragma once
// The crash monitor's part of the client: in a normal process `start` launches the monitor
// (a second copy of this executable) and installs the crash handler; in the monitor process it
// serves the parent and never returns.
#include <functional>

#include "crash_reporting/client.h"

namespace vantrel::crash_reporting {

inline constexpr const char* kMonitorVariable = "_SENTRY_CRASH_REPORTER_SERVER";

// Turns the event of a native crash, with its minidump, into the event that is sent.
using BeforeCapture = std::function<Event(Event event, const Attachment& minidump)>;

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

 private:
  bool pass_arguments_ = true;
  BeforeCapture before_capture_;
};

}  // namespace vantrel::crash_reporting
