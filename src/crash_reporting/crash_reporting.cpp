#include "crash_reporting/crash_reporting.h"

#include "crash_reporting/messages.h"

namespace vantrel::crash_reporting {

std::optional<Reporting> init() { return std::nullopt; }

void register_commands(CommandRegistry& commands) {
  commands.add("set_crash_reporting", RunsOn::MainThread, [](App&, CommandRequest& r) {
    auto enabled = r.args.boolean(r.name, "enabled");
    if (!enabled) return r.answer(Answer::failure(enabled.error()));
    r.answer(Answer::failure(text::kNotInThisBuild));
  });
  // Reporting never runs in this build, so the honest answer is "off".
  commands.add("crash_reporting_enabled", RunsOn::MainThread,
               [](App&, CommandRequest& r) { r.answer(Answer::json(false)); });
}

}  // namespace vantrel::crash_reporting
