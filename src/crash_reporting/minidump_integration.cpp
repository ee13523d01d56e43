#include "crash_reporting/minidump_integration.h"

#include <cstdlib>

namespace vantrel::crash_reporting {

bool MinidumpIntegration::is_monitor() const { return std::getenv(kMonitorVariable) != nullptr; }

// The monitor and the crash handler are started here once they are part of the build.
void MinidumpIntegration::start(Client&) {}

}  // namespace vantrel::crash_reporting
