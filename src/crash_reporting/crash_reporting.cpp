#include "crash_reporting/crash_reporting.h"

#include "app/command_bodies.h"
#include "crash_reporting/messages.h"

namespace vantrel::crash_reporting {

std::optional<Reporting> init() { return std::nullopt; }

}  // namespace vantrel::crash_reporting

namespace vantrel::commands {

Answer set_crash_reporting(bool) { return Answer::failure(crash_reporting::text::kNotInThisBuild); }

// Reporting never runs in this build, so the honest answer is "off".
Answer crash_reporting_enabled() { return Answer::json(false); }

}  // namespace vantrel::commands
